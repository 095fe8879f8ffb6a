/*
 * Empties Qt's application-wide pixmap cache, so later paints must refill it.
 */
#include "platform/qt/qt_style_cache.h"

#include <QPixmapCache>

namespace kestrel::platform {

void forgetPixmapsOfClosedDialogs() { QPixmapCache::clear(); }

}  // namespace kestrel::platform

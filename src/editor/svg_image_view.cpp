#include "editor/svg_image_view.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kestrel::editor {

SvgImageView::SvgImageView(QWidget* parent) : QWidget(parent), renderer_(new QSvgRenderer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SvgImageView::setSource(const QString& path) {
    source_ = path;
    renderer_->load(path);
    rendered_ = QPixmap();
    update();
}

bool SvgImageView::isValidImage() const { return renderer_->isValid(); }

// Rendering the SVG with antialiasing is costly and the knob is repainted on every
// move: the image is rendered once per size and device-pixel ratio and then copied.
const QPixmap& SvgImageView::renderedImage() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (rendered_.size() != pixels || rendered_.devicePixelRatio() != ratio) {
        rendered_ = QPixmap(pixels);
        rendered_.setDevicePixelRatio(ratio);
        rendered_.fill(Qt::transparent);
        QPainter painter(&rendered_);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size())));
    }
    return rendered_;
}

void SvgImageView::paintEvent(QPaintEvent*) {
    if (!renderer_->isValid() || size().isEmpty()) return;
    const QPixmap& image = renderedImage();
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), image);
}

}  // namespace kestrel::editor

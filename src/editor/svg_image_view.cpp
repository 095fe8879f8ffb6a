#include "editor/svg_image_view.h"

#include <QPainter>
#include <QSvgRenderer>

namespace kestrel::editor {

SvgImageView::SvgImageView(QWidget* parent) : QWidget(parent), renderer_(new QSvgRenderer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SvgImageView::setSource(const QString& path) {
    source_ = path;
    renderer_->load(path);
    update();
}

bool SvgImageView::isValidImage() const { return renderer_->isValid(); }

void SvgImageView::paintEvent(QPaintEvent*) {
    if (!renderer_->isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&painter, QRectF(rect()));
}

}  // namespace kestrel::editor

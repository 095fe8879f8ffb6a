#pragma once
// The editor's fixed 1024 x 768 content and the window coordinates that the dial and
// hover-help constants are written in: origin at the bottom left, y growing upwards.
// Qt puts the origin at the top left. flipY is the one conversion between the two; it
// is its own inverse, and everything else here is built on it.

#include <QPointF>
#include <QRectF>

namespace kestrel::editor {

constexpr int kContentWidth = 1024;
constexpr int kContentHeight = 768;

// y_up = 768 - y_qt, and so y_qt = 768 - y_up.
constexpr double flipY(double y) { return kContentHeight - y; }

// A point of the editor (Qt coordinates) in window coordinates.
inline QPointF windowPoint(const QPointF& qtPoint) { return {qtPoint.x(), flipY(qtPoint.y())}; }

// The origin (bottom-left corner) of a Qt frame, in window coordinates.
inline QPointF frameOrigin(const QRectF& qtFrame) {
    return {qtFrame.x(), flipY(qtFrame.y() + qtFrame.height())};
}

// The Qt frame of a frame given by its window-coordinate origin and its size.
inline QRectF qtFrame(const QPointF& origin, const QSizeF& size) {
    return {origin.x(), flipY(origin.y() + size.height()), size.width(), size.height()};
}

}  // namespace kestrel::editor

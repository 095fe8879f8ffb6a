#pragma once
// An image view that draws an SVG resource scaled to its own frame, so the dial
// face and the knob stay sharp at any screen scale; it is rendered once per size and
// ratio and the copy painted after that. It takes no mouse events: presses
// and drags on the dial go on to the editor behind it.

#include <QPixmap>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace kestrel::editor {

class SvgImageView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
public:
    explicit SvgImageView(QWidget* parent = nullptr);

    QString source() const { return source_; }
    void setSource(const QString& path);
    // False when the source could not be read as an SVG image.
    bool isValidImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& renderedImage();

    QString source_;
    QPixmap rendered_;  // the image at the current size and device-pixel ratio
    QSvgRenderer* renderer_;
};

}  // namespace kestrel::editor

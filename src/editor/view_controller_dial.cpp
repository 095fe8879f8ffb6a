// The position dial: presses and drags in the square about the dial move the knob,
// show the position and, once a servo is usable, send it; a position read from the
// servo moves the knob back. Also keeps limitFlag (a drag is under way) and
// TextMouseFlag (the last press fell outside the dial).

#include <QMouseEvent>

#include "editor/view_controller.h"
#include "editor/window_coordinates.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/leading_integer.h"
#include "ui_view_controller.h"

namespace kestrel::editor {

using platform::logf;
using platform::logLine;

void ViewController::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    mouseDown(windowPoint(event->position()));
}

void ViewController::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) return mouseMoved(windowPoint(event->position()));
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    mouseDragged(windowPoint(event->position()));
}

void ViewController::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    mouseUp(windowPoint(event->position()));
}

void ViewController::mouseDown(const QPointF& location) { dialHit(location, true); }

void ViewController::mouseDragged(const QPointF& location) {
    state::limitFlag = "MouseIn";
    dialHit(location, false);
}

void ViewController::mouseUp(const QPointF&) {
    state::limitFlag = "";
    logLine("MouseUp");
}

void ViewController::dialHit(const QPointF& location, bool press) {
    if (!insideDialBox(location.x(), location.y())) {
        if (press) {
            TextMouseFlag = "MouseDown";
            logLine("Other Area");
        }
        return;
    }
    // The exact centre has no direction: the knob stays and nothing is sent.
    if (const auto reading = readDial(location.x(), location.y())) {
        if (reading->quadrant) logLine(reading->quadrant);
        logf("angel={:f}", static_cast<double>(reading->theta));
        const bool free = reading->arc == DialArc::Free;
        if (press || !free) {
            logf("a={:f},b={:f}", static_cast<double>(reading->knob.kx), static_cast<double>(reading->knob.ky));
        }
        ui_->TXcmd->setText(QString::number(reading->knobPointX));
        ui_->RXcmd->setText(QString::number(reading->knobPointY));
        showKnobAt(reading->knob.kx, reading->knob.ky);
        if (free) logf("calfloat={:f}", static_cast<double>(reading->rawPosition));
        ui_->angle->setText(QString::number(reading->position));

        if (state::CanUseKestrel == "true") {
            functionCMD_->SetServoPosition(protocol::leadingInt32(ui_->angle->text().toStdString()));
        }
    }
    if (press) TextMouseFlag.clear();
}

void ViewController::showKnobAt(float kx, float ky) {
    putKnobAt(QPointF(kx + static_cast<float>(MotorPointX), ky + static_cast<float>(MotorPointY)));
}

void ViewController::putKnobAt(const QPointF& origin) {
    knobOrigin_ = origin;
    // Widgets sit on whole pixels: the frame is rounded only for drawing.
    ui_->MotorPoint->setGeometry(qtFrame(knobOrigin_, QSizeF(kKnobSize, kKnobSize)).toRect());
}

KnobOffset ViewController::placeKnob(std::int32_t position) {
    const KnobOffset knob = knobOffsetForAngle(dialAngleForPosition(position));
    showKnobAt(knob.kx, knob.ky);
    return knob;
}

void ViewController::UpdateMotorValue(std::int32_t position) {
    if (position > kLastPosition) return;
    logf("str={},angle={:f}", position, position / kPositionsPerDegree);
    placeKnob(position);
    ui_->angle->setText(QString::number(position));
}

}  // namespace kestrel::editor

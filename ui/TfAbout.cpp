/*
 * Paints a tank picture and sets up the About dialog. The form comes from the generated designer
 * class, and the window is locked to the form's size. The picture is painted at the image label's
 * size, and the OK button closes the dialog through accept.
 */
#include "ui/TfAbout.h"

#include <QPainter>
#include <QPainterPath>

#include "ui_TfAbout.h"

namespace ui {

namespace {

// A tank with a level gauge on top and a filling of product over bottom water.
QPixmap TankPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Every other coordinate is keyed to this box, which spans x 40..160 and y 22..88. For
    // example, the probe at x 100 is its centre (40 + 120 / 2).
    const QRectF body(40, 22, 120, 66);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x7e, 0xc9));
    // The bottom band is the last 12 pixels of the body, from y 76 to 88.
    p.drawRect(QRectF(body.left(), body.bottom() - 12, body.width(), 12));
    p.setBrush(QColor(0xe0, 0xa8, 0x30));
    // The upper band runs from y 44 (top + 22) for 32 pixels (66 − 34). It ends at 76, where the
    // bottom band begins.
    p.drawRect(QRectF(body.left(), body.top() + 22, body.width(), body.height() - 34));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.setBrush(Qt::NoBrush);
    // The outline is drawn after both fills so that they do not cover its pen.
    p.drawRect(body);
    QPainterPath roof;
    roof.moveTo(body.topLeft());
    roof.quadTo(QPointF(body.center().x(), body.top() - 16), body.topRight());
    p.drawPath(roof);
    // The gauge and its probe.
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRect(QRectF(94, 4, 12, 10));
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5, Qt::DashLine));
    // The probe runs from the gauge's lower edge at y 14 down to the tank's bottom at y 88.
    p.drawLine(QPointF(100, 14), QPointF(100, body.bottom()));
    return picture;
}

}  // namespace

TfAbout::TfAbout(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TfAbout>()) {
    ui_->setupUi(this);
    // This is called after setupUi, so the fixed size is the one the form was laid out at.
    setFixedSize(size());
    ui_->Image1->setPixmap(TankPicture(ui_->Image1->size()));
    connect(ui_->sBitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfAbout::~TfAbout() = default;

}  // namespace ui

/*
 * Builds the status bar's permanent fields and its connection icon, and keeps the connected flag
 * in the bar's "Tag" property. Left clicks and context-menu requests on the bar or the icon reach
 * the window through the onLeftClick and onMenuRequest callbacks. The labels made in the
 * constructor are the ones that later Set and Show calls write to.
 */
#include "ui/StatusBarFields.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

namespace ui {

namespace {

constexpr int IconSize = 20;

// Draws a 20 by 20 circle, green or red with a darker rim, on a transparent pixmap. Both images
// are made once, in the constructor.
QPixmap ConnectionImage(bool connected) {
    QPixmap image(IconSize, IconSize);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = connected ? QColor(0x2e, 0xa0, 0x43) : QColor(0xb8, 0x2f, 0x2f);
    painter.setPen(QPen(fill.darker(150), 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    // A plug: two prongs when connected, a gap when not.
    painter.setPen(QPen(Qt::white, 2));
    if (connected) {
        painter.drawLine(QPointF(6, 10), QPointF(14, 10));
    } else {
        painter.drawLine(QPointF(6, 10), QPointF(8.5, 10));
        painter.drawLine(QPointF(11.5, 10), QPointF(14, 10));
    }
    return image;
}

}  // namespace

StatusBarFields::StatusBarFields(QStatusBar* bar, QLabel* icon)
    : QObject(bar), bar_(bar), icon_(icon), images_{ConnectionImage(false), ConnectionImage(true)} {
    bar_->setSizeGripEnabled(false);

    // Field 0 holds the icon; the fields are permanent so that menu hints never hide them.
    auto* iconField = new QWidget(bar_);
    iconField->setObjectName(QStringLiteral("IconField"));
    // The 20-pixel icon sits 10 pixels in on a 40-pixel holder, which leaves equal room on either
    // side.
    iconField->setFixedWidth(40);
    icon_->setParent(iconField);
    icon_->setFixedSize(IconSize, IconSize);
    icon_->setScaledContents(true);
    icon_->move(10, 0);
    bar_->addPermanentWidget(iconField);
    // Wide enough for the highest port, "COM255", and the highest TCP port, "TCP 65535".
    port_ = AddField("PortField", 72, 0);
    link_ = AddField("LinkStatusField", 230, 0);
    measurement_ = AddField("MeasurementField", 50, 1);
    // Shown only while faults act, so that a fault injected from anywhere is never unseen.
    faults_ = AddField("FaultField", 110, 0);
    faults_->setText(QStringLiteral("Сбои включены"));
    faults_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    faults_->hide();

    // The bar and the icon take the same filter and the same menu handling. A right click's
    // position is turned into screen coordinates before it reaches onMenuRequest.
    for (QWidget* clickable : {static_cast<QWidget*>(bar_), static_cast<QWidget*>(icon_)}) {
        clickable->installEventFilter(this);
        clickable->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(clickable, &QWidget::customContextMenuRequested, this,
                [this, clickable](const QPoint& pos) {
                    if (onMenuRequest) onMenuRequest(clickable->mapToGlobal(pos));
                });
    }
    // The bar starts as not connected, so the icon and Tag agree before any link is made.
    ShowConnection(false);
}

QLabel* StatusBarFields::AddField(const char* name, int width, int stretch) {
    auto* field = new QLabel(bar_);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumWidth(width);
    // A stretch of 0 fixes the field at its width. Any other stretch keeps the width as a minimum
    // and lets the field take the spare room, as the measurement field does.
    if (stretch == 0) field->setFixedWidth(width);
    field->setFrameShape(QFrame::StyledPanel);
    field->setFrameShadow(QFrame::Sunken);
    bar_->addPermanentWidget(field, stretch);
    return field;
}

void StatusBarFields::ShowFaults(bool on) {
    faults_->setVisible(on);
}

void StatusBarFields::ShowConnection(bool connected) {
    icon_->setPixmap(images_[connected ? 1 : 0]);
    // The icon's "ImageIndex" property follows the image that was picked.
    icon_->setProperty("ImageIndex", connected ? 1 : 0);
    bar_->setProperty("Tag", connected ? 1 : 0);
}

bool StatusBarFields::Connected() const {
    return bar_->property("Tag").toInt() == 1;
}

void StatusBarFields::SetPortField(const QString& text) {
    port_->setText(text);
}
void StatusBarFields::SetLinkStatus(const QString& text) {
    link_->setText(text);
}
void StatusBarFields::SetMeasurementField(const QString& text) {
    measurement_->setText(text);
}

bool StatusBarFields::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (onLeftClick) onLeftClick();
        // A left press is consumed here, so the bar and the icon never see it; other buttons and
        // events pass on.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui

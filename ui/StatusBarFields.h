#pragma once

#include <QObject>
#include <QPixmap>

#include <array>
#include <functional>

class QLabel;
class QStatusBar;

namespace ui {

// The four fields of the main window's status bar: the connection icon, the port field, the link
// status field and the measurement field. The connected flag lives in the bar's "Tag" property
// (1 or 0), as the click on the bar decides by it. A left click on the bar or the icon and a
// right click (the port menu) are handed to the window.
class StatusBarFields : public QObject {
public:
    StatusBarFields(QStatusBar* bar, QLabel* icon);

    // Icon image "1" or "0" and the connected flag together.
    void ShowConnection(bool connected);
    bool Connected() const;

    // The field that says faults are on, visible only while they are.
    void ShowFaults(bool on);

    void SetPortField(const QString& text);
    void SetLinkStatus(const QString& text);
    void SetMeasurementField(const QString& text);

    std::function<void()> onLeftClick;
    std::function<void(const QPoint& globalPos)> onMenuRequest;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddField(const char* name, int width, int stretch);

    QStatusBar* bar_;
    QLabel* icon_;
    QLabel* port_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* measurement_ = nullptr;
    QLabel* faults_ = nullptr;
    std::array<QPixmap, 2> images_;  // the image list: "0" not connected, "1" connected
};

}  // namespace ui

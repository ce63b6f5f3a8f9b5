#pragma once

#include <QFileDialog>
#include <QTimer>

namespace ui {

// The program's file chooser: Qt's own dialog rather than the desktop's, so that it speaks the
// program's language, at a size whose list shows every column. As a folder's entries arrive,
// the columns widen to their headings and contents and the window widens with them, as far as
// the screen allows.
class FileChooser : public QFileDialog {
    Q_OBJECT

public:
    static constexpr int DefaultWidth = 720;
    static constexpr int DefaultHeight = 440;

    explicit FileChooser(QWidget* parent = nullptr);

    // The work done after showing and as entries arrive.
    void FitColumns();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimer fit_;
    bool watching_ = false;
};

}  // namespace ui

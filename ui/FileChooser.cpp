#include "ui/FileChooser.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace ui {

namespace {

// The width that shows a column's heading and the entries in view; sizeHintForColumn is
// protected in the views themselves, but public where it is declared.
int ColumnWant(const QAbstractItemView& view, const QHeaderView* header, int column) {
    const int heading = header ? header->sectionSizeHint(column) : 0;
    return std::max(heading, view.sizeHintForColumn(column));
}

}  // namespace

FileChooser::FileChooser(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    resize(DefaultWidth, DefaultHeight);
    // Entries arrive in bursts; one fit after each burst is enough.
    fit_.setSingleShot(true);
    fit_.setInterval(0);
    connect(&fit_, &QTimer::timeout, this, [this] { FitColumns(); });
}

void FileChooser::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    if (!watching_) {
        if (const QTreeView* list = findChild<QTreeView*>(QStringLiteral("treeView"))) {
            watching_ = true;
            connect(list->model(), &QAbstractItemModel::rowsInserted, &fit_,
                    qOverload<>(&QTimer::start));
            connect(list->model(), &QAbstractItemModel::modelReset, &fit_,
                    qOverload<>(&QTimer::start));
        }
    }
    fit_.start();
}

void FileChooser::FitColumns() {
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !isVisible()) return;
    QHeaderView* header = list->header();

    // The name column keeps its width unless its heading needs more: a long file name must not
    // widen the window. The other columns (size, type, date) take what their entries need.
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        const int want =
            column == 0 ? header->sectionSizeHint(column) : ColumnWant(*list, header, column);
        if (header->sectionSize(column) < want) header->resizeSection(column, want);
    }
    int grow = std::max(0, header->length() - list->viewport()->width());

    // The places on the left show their names whole.
    auto* places = findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    const bool split =
        places && splitter && splitter->count() == 2 && splitter->indexOf(places) == 0;
    int placesWant = 0;
    if (split) {
        const QScrollBar* bar = places->verticalScrollBar();
        placesWant = ColumnWant(*places, nullptr, 0) + 2 * places->frameWidth() +
                     (bar->isVisible() ? bar->width() : 0);
        grow += std::max(0, placesWant - places->width());
    }
    if (grow <= 0) return;

    int width = this->width() + grow;
    const QScreen* screen = this->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (screen) width = std::min(width, room.width() - (frameGeometry().width() - this->width()));
    if (width > this->width()) {
        // The layout follows a resize at once, so the splitter below has its new width.
        resize(width, height());
        // Kept on the screen: a window that grew to the right may stick out.
        if (screen && frameGeometry().right() > room.right())
            move(std::max(room.left(), pos().x() - (frameGeometry().right() - room.right())),
                 pos().y());
    }
    if (split && places->width() < placesWant) {
        QList<int> sizes = splitter->sizes();
        const int total = sizes[0] + sizes[1];
        sizes[0] = std::max(sizes[0], std::min(placesWant, total / 3));
        sizes[1] = total - sizes[0];
        splitter->setSizes(sizes);
    }
}

}  // namespace ui

/*
 * Builds the modal window that shows one batch's results: a bold summary, then a list of failed
 * files and a list of files saved with replaced characters, each list shown only when the report
 * has such files. Each list is a table view over its own FileProblemModel, and it copies its
 * selected rows to the clipboard on the copy shortcut. The retry button appears only when files
 * failed, and it accepts the dialog. The close button is the default and rejects it. The caller
 * reads exec()'s result to decide whether to upload the failed files again.
 */
#include "app/batch_report_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/file_problem_model.h"
#include "app/qt_text.h"

namespace seo {
namespace {

QString Words(const char8_t* utf8) { return QString::fromUtf8(utf8); }

// Plain text, so any markup characters in the summary show as typed; the object name lets tests
// find each heading.
QLabel* Heading(QWidget* parent, const QString& name, const QString& text) {
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(name);
    heading->setTextFormat(Qt::PlainText);
    return heading;
}

// A read-only list of fixed row height: only the rows in sight are ever drawn or asked for.
QTableView* FileList(QWidget* parent, const QString& name, std::vector<FileProblem> problems) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    // The model takes the problems by move and has the view as its parent, so it is deleted with
    // the view.
    auto* model = new FileProblemModel(std::move(problems), view);
    view->setModel(model);
    // Whole rows, several at once, so a copy always yields complete "path, reason" lines.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setShowGrid(false);
    view->setAlternatingRowColors(true);
    view->setCornerButtonEnabled(false);
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same height, the font's line height plus 6 pixels of padding: a 17-pixel
    // font gives 23-pixel rows.
    rows->setDefaultSectionSize(view->fontMetrics().height() + 6);
    QHeaderView* columns = view->horizontalHeader();
    columns->setHighlightSections(false);
    // The file column starts 240 pixels wide and the user can drag it; the reason column takes the
    // rest.
    columns->setSectionResizeMode(FileProblemModel::kFileColumn, QHeaderView::Interactive);
    columns->resizeSection(FileProblemModel::kFileColumn, 240);
    columns->setStretchLastSection(true);
    // The selected rows, whole paths and reasons, for a note or a message to the service's people.
    auto* copy = new QAction(view);
    copy->setShortcut(QKeySequence::Copy);
    // Only while this list has focus, so with both lists shown each copies its own selection.
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, view, [view, model] {
        const QString rows = model->RowsAsText(view->selectionModel()->selectedRows());
        // With nothing selected the clipboard keeps what it had.
        if (!rows.isEmpty()) QApplication::clipboard()->setText(rows);
    });
    view->addAction(copy);
    return view;
}

}  // namespace

BatchReportDialog::BatchReportDialog(const BatchReport& report, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("batchReportDialog"));
    setWindowTitle(Words(report_texts::kTitle));
    setModal(true);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    auto* summary = Heading(this, QStringLiteral("batchSummary"), TextToQString(report.summary));
    QFont bold = summary->font();
    bold.setBold(true);
    summary->setFont(bold);
    layout->addWidget(summary);

    if (!report.failed.empty()) {
        layout->addWidget(Heading(this, QStringLiteral("failedHeading"), Words(report_texts::kFailedHeading)));
        failedList_ = FileList(this, QStringLiteral("failedFiles"), report.failed);
        // The stretch factors give the failed list twice the extra height the replaced list gets.
        layout->addWidget(failedList_, 2);
    }
    if (!report.replaced.empty()) {
        layout->addWidget(Heading(this, QStringLiteral("replacedHeading"), Words(report_texts::kReplacedHeading)));
        replacedList_ = FileList(this, QStringLiteral("replacedFiles"), report.replaced);
        layout->addWidget(replacedList_, 1);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!report.failed.empty()) {
        retryButton_ = new QPushButton(Words(report_texts::kRetryButton), this);
        retryButton_->setObjectName(QStringLiteral("retryButton"));
        // Without this, focusing the retry button would make Enter upload again instead of
        // closing.
        retryButton_->setAutoDefault(false);
        connect(retryButton_, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(retryButton_);
    }
    closeButton_ = new QPushButton(Words(report_texts::kCloseButton), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    // Enter closes; uploading again takes a deliberate press.
    closeButton_->setDefault(true);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons);

    // Only the starting size; the size grip lets the user resize from here.
    resize(680, 460);
}

}  // namespace seo

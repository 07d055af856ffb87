#include "app/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/batch_report_dialog.h"
#include "app/qt_text.h"
#include "window/dialog_folders.h"
#include "window/exit_guard.h"
#include "window/window_description.h"

namespace seo {
namespace {

// The title bar alone may not show the instruction (no window manager draws one, or it is cut
// short): it also stands in a line of its own above the dialog's controls. That takes the
// toolkit's own dialog, whose layout can take a line.
void ShowInstructionInside(QFileDialog& dialog, const QString& instruction) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    struct Cell {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Cell> cells;
    for (int index = 0; index < grid->count(); ++index) {
        Cell cell{grid->itemAt(index), 0, 0, 0, 0};
        grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
        cells.append(cell);
    }
    const int columns = grid->columnCount();
    while (grid->count() > 0) grid->takeAt(0);
    auto* label = new QLabel(instruction, &dialog);
    label->setObjectName(QStringLiteral("folderInstruction"));
    label->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 0, 1, columns);
    for (const Cell& cell : cells) grid->addItem(cell.item, cell.row + 1, cell.column, cell.rowSpan, cell.columnSpan);
}

}  // namespace

void QtDialogs::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QStringList QtDialogs::ChooseFiles(QWidget* parent, const QString& title, const QString& directory) {
    QFileDialog dialog(parent, title, directory);
    dialog.setObjectName(QStringLiteral("openFilesDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    QStringList filters;
    for (const window::FileFilter& filter : window::kOpenFileFilters) filters.append(Utf8ToQString(filter.label));
    dialog.setNameFilters(filters);
    // "*.*" is every file to the user, as on Windows, where the filter's words come from; the
    // toolkit's own pattern would want a dot in the name.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, all = filters.last()](const QString& filter) {
        if (filter != all) return;
        if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
    });
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString QtDialogs::ChooseFolder(QWidget* parent, const QString& instruction, const QString& start) {
    QFileDialog dialog(parent, instruction, start.isEmpty() ? QDir::homePath() : start);
    dialog.setObjectName(QStringLiteral("folderDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    ShowInstructionInside(dialog, instruction);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

void QtDialogs::OpenAddress(const QUrl& address) { QDesktopServices::openUrl(address); }

bool QtDialogs::ShowBatchReport(QWidget* parent, const BatchReport& report) {
    BatchReportDialog dialog(report, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::AskToExit(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, Utf8ToQString(window::kMessageTitle),
                    Utf8ToQString(window::kExitQuestion), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("exitQuestion"));
    box.setTextFormat(Qt::PlainText);
    QPushButton* exit = box.addButton(Utf8ToQString(window::kExitAnswer), QMessageBox::AcceptRole);
    exit->setObjectName(QStringLiteral("exitButton"));
    QPushButton* stay = box.addButton(Utf8ToQString(window::kStayAnswer), QMessageBox::RejectRole);
    stay->setObjectName(QStringLiteral("stayButton"));
    // A second stray key must not end it either.
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    return box.clickedButton() == exit;
}

}  // namespace seo

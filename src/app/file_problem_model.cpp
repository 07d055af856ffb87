/*
 * Serves a vector of FileProblem as a flat two-column table, decoding a path or reason only when a
 * view asks for that cell. The file column displays the name and gives the full path as its
 * tooltip. Reasons are flattened to one line. RowsAsText turns a selection into tab-separated
 * lines for the clipboard.
 */
#include "app/file_problem_model.h"

#include <QFile>

#include <algorithm>

#include "app/qt_text.h"

namespace seo {
namespace {

// A native path (UTF-8 on Linux) as Qt shows it.
QString NativePathToQString(const NativePath& path) {
    const std::string& raw = path.Raw();
    // Decoded with Qt's file-name encoding, so the path matches how Qt shows file names elsewhere.
    return QFile::decodeName(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
}

}  // namespace

FileProblemModel::FileProblemModel(std::vector<FileProblem> problems, QObject* parent)
    : QAbstractTableModel(parent), problems_(std::move(problems)) {}

int FileProblemModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent index has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(problems_.size());
}

int FileProblemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString FileProblemModel::FullPath(int row) const { return NativePathToQString(problems_[static_cast<std::size_t>(row)].path); }

QString FileProblemModel::FileName(int row) const {
    const QString path = FullPath(row);
    // lastIndexOf gives -1 when there is no slash, so mid(0) returns the whole path; "/a/b.txt"
    // gives "b.txt".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileProblemModel::Reason(int row) const {
    // One line in the list, whatever the service's message held.
    QString reason = TextToQString(problems_[static_cast<std::size_t>(row)].reason);
    // The CRLF pair goes first so that a Windows line end becomes one space, not two.
    reason.replace(QLatin1String("\r\n"), QLatin1String(" "));
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return reason;
}

QVariant FileProblemModel::data(const QModelIndex& index, int role) const {
    // A row past the end of the list gives an empty value instead of indexing beyond problems_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const bool fileColumn = index.column() == kFileColumn;
    switch (role) {
        case Qt::DisplayRole:
            return fileColumn ? FileName(index.row()) : Reason(index.row());
        case Qt::ToolTipRole:
            return fileColumn ? FullPath(index.row()) : Reason(index.row());
        default:
            return {};
    }
}

QVariant FileProblemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles keep the base class's answer.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(section == kFileColumn ? report_texts::kFileColumn : report_texts::kReasonColumn);
}

QString FileProblemModel::RowsAsText(const QModelIndexList& rows) const {
    std::vector<int> numbers;
    for (const QModelIndex& index : rows) {
        if (index.isValid()) numbers.push_back(index.row());
    }
    // The selection may list rows out of order or more than once; rows 5, 2, 5 come out as 2 then
    // 5, in list order and each once.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList lines;
    for (const int row : numbers) lines.append(FullPath(row) + QLatin1Char('\t') + Reason(row));
    // No trailing newline; an empty selection gives an empty string, which the copy action
    // ignores.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace seo

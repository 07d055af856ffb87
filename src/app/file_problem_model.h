#pragma once
// A list of files with a reason each, as a table of two columns, 文件 and 原因. Rows are made
// only as the view asks for them, so a list of any length opens at once.
#include <QAbstractTableModel>

#include <vector>

#include "generation/batch_report.h"

namespace seo {

class FileProblemModel final : public QAbstractTableModel {
public:
    enum Column { kFileColumn, kReasonColumn, kColumnCount };

    explicit FileProblemModel(std::vector<FileProblem> problems, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The file column shows the file's name, its tooltip the whole path.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Each row as "path<TAB>reason", for the clipboard.
    QString RowsAsText(const QModelIndexList& rows) const;

private:
    QString FileName(int row) const;
    QString FullPath(int row) const;
    QString Reason(int row) const;

    std::vector<FileProblem> problems_;
};

}  // namespace seo

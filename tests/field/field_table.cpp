#include "field/field_row.h"

namespace zk::test {

namespace {

std::vector<FieldRow>& table() {
  static std::vector<FieldRow> rows;
  return rows;
}

} // namespace

FieldRows::FieldRows(std::vector<FieldRow> rows) {
  for (FieldRow& row : rows) table().push_back(std::move(row));
}

const std::vector<FieldRow>& fieldTable() { return table(); }

} // namespace zk::test

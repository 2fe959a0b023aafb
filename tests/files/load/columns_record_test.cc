/*
 * Compares the JSON that ColumnsJson writes with whole expected strings, so key order, spacing and
 * escaping are all part of what must hold. The tests start from a definition with three fields
 * filled in and then set the optional ones they want to see written. HeaderSignature is checked by
 * comparing signatures with each other, plus one fixed value for an empty list.
 */
#include "files/load/columns_record.h"

#include <gtest/gtest.h>

namespace ks::files::load {
namespace {

core::ColumnDef Def(std::string name, std::string type, std::string original) {
  core::ColumnDef def;
  def.name = std::move(name);
  def.duck_db_type = std::move(type);
  def.original_name = std::move(original);
  return def;
}

TEST(ColumnsJson, KeysInOrderWithEscapes) {
  core::ColumnDef amount = Def("amount", "DOUBLE", "Amount \u20b9");
  core::ColumnDef email = Def("email", "bigint", "E\u00e9\t\U0001F600");
  email.pii = "email";
  email.is_protected = true;
  // The blanks at both ends are trimmed off before writing, which leaves "who wrote".
  email.description = "  who wrote  ";
  core::ColumnDef plain = Def("x", "VARCHAR", "x");
  plain.is_protected = true;  // without a kind of personal data: not written
  plain.description = "   ";  // blanks only: not written
  EXPECT_EQ(ColumnsJson({amount, email, plain}),
            "[{\"name\": \"amount\", \"type\": \"DOUBLE\", \"original_name\": \"Amount \\u20b9\"}, "
            "{\"name\": \"email\", \"type\": \"bigint\", \"original_name\": "
            "\"E\\u00e9\\t\\ud83d\\ude00\", \"pii\": \"email\", \"protected\": true, "
            "\"description\": \"who wrote\"}, "
            "{\"name\": \"x\", \"type\": \"VARCHAR\", \"original_name\": \"x\"}]");
  EXPECT_EQ(ColumnsJson({}), "[]");
}

TEST(ColumnsJson, RecordsTheOrderDatesWereReadIn) {
  core::ColumnDef played = Def("played", "DATE", "Played");
  played.date_order = "mdy";
  core::ColumnDef opened = Def("opened", "DATE", "Opened");  // no order given: none written
  EXPECT_EQ(ColumnsJson({played, opened}),
            "[{\"name\": \"played\", \"type\": \"DATE\", \"original_name\": \"Played\", "
            "\"date_order\": \"mdy\"}, "
            "{\"name\": \"opened\", \"type\": \"DATE\", \"original_name\": \"Opened\"}]");
}

TEST(ColumnsJson, RecordsTheCurrencyAmountsWereTypedIn) {
  core::ColumnDef fee = Def("fee", "DOUBLE", "Fee");
  fee.currency = "GBP";
  core::ColumnDef goals = Def("goals", "BIGINT", "Goals");  // no currency: none written
  EXPECT_EQ(ColumnsJson({fee, goals}),
            "[{\"name\": \"fee\", \"type\": \"DOUBLE\", \"original_name\": \"Fee\", "
            "\"currency\": \"GBP\"}, "
            "{\"name\": \"goals\", \"type\": \"BIGINT\", \"original_name\": \"Goals\"}]");
}

TEST(HeaderSignature, CaseAndBlanksDoNotMatterOrderDoes) {
  EXPECT_EQ(HeaderSignature({" Date ", "AMOUNT"}), HeaderSignature({"date", "amount"}));
  EXPECT_NE(HeaderSignature({"amount", "date"}), HeaderSignature({"date", "amount"}));
  // A name holding a bar signs the same as two names split at that bar, so the signature alone
  // does not tell how many columns there were.
  EXPECT_EQ(HeaderSignature({"a|b"}), HeaderSignature({"a", "b"}));
  EXPECT_EQ(HeaderSignature({}), "e3b0c44298fc1c14");  // SHA-256 of no bytes
  // Sixteen hex digits carry the first 64 bits of the hash.
  EXPECT_EQ(HeaderSignature({"x"}).size(), 16u);
}

}  // namespace
}  // namespace ks::files::load

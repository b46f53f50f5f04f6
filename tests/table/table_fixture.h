// Shared pieces of the table tests: a fresh temporary home per test (the
// XDG folders point into it), files written there, the few objects ShowTable
// talks to (as the program builds them), and readers of what the list draws.
// Start at TableTest.
#pragma once

#include <table/table.h>
#include <table/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct DrawnEntry {
    IPTR value;
    std::vector<std::string> cells;
    bool operator==(const DrawnEntry &) const = default;
};

class TableTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to a file of the temporary home; returns its path.
    std::string WriteFile(const std::string &name, const std::string &bytes);
    // Writes and shows a table; returns the path.
    std::string Show(const std::string &bytes, const std::string &name = "table.csv");

    std::string home;
};

// The title row as the list draws it (empty when the hook gave no row).
std::vector<std::string> DrawnTitle();
// Every entry: its value and what the display hook gives for it.
std::vector<DrawnEntry> DrawnEntries();
// The list's format, or "" before any.
std::string ListFormatOf(struct Object *list);
// The CellIndex as a vector (rows * columns + 1 elements).
std::vector<LONG> CellIndex();
// Every text the hooks hand out lies in the loaded text or is a constant of ours.
bool PointsIntoTable(CONST_STRPTR text);
// Entries of a list, and one list's lines as its display hook gives them.
LONG EntryCount(struct Object *list);
std::vector<std::vector<std::string>> DrawnLines(struct Object *list, LONG columns);

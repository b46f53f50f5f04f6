// What a list shows, read through its display hook as a view would: the
// title row, then each entry, cells joined by "|" (a null cell as "(null)").
#pragma once

#include <string>
#include <vector>

struct Object;

std::vector<std::string> ListRows(struct Object *list);

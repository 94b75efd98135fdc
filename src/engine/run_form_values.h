// The form values a run is made of (the keyword box and every filter), by name, so a kept
// run can be shown again in the form and continued with the values it started with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "state/main_form.h"

namespace corvane::engine {

using FormValues = std::vector<std::pair<std::string, std::string>>;

// Every value as the form holds it (CP936): keywords, pages, minRate, minSales, minPrice,
// maxPrice, scope (all, taobao, tmall), shopLevel (the selected index), filterKeywords.
FormValues ReadFormValues(const state::MainForm& form);

// Puts the values back into the form; names it does not know are skipped, missing ones leave
// the box as it is.
void ApplyFormValues(const FormValues& values, state::MainForm& form);

// The value named `name`, or an empty text.
std::string FormValue(const FormValues& values, const std::string& name);

}  // namespace corvane::engine

/*
 * Turns the search boxes, the scope choice, the shop level and the coupon flag into named text
 * values, and puts such values back into the form. The edit boxes are listed once as name and
 * member pointer pairs, so reading and applying use the same names. Reading yields one pair for
 * each box, then scope, shopLevel and couponsOnly. Applying goes through the pairs in order, so
 * when a name repeats, the last value ends up in the form. FormValue returns the first match and
 * an empty text when the name is absent.
 */
#include "engine/run_form_values.h"

#include <charconv>

namespace corvane::engine {

namespace {

// Pairs a stored value's name with the form's edit box it is read from and written to.
struct Box {
  const char* name;
  ui::EditBox state::MainForm::*box;
};

constexpr Box kBoxes[] = {
    {"keywords", &state::MainForm::编辑框_关键词},
    {"pages", &state::MainForm::编辑框_页数},
    {"minRate", &state::MainForm::编辑框_佣金比例},
    {"minSales", &state::MainForm::编辑框_推广数小},
    {"minPrice", &state::MainForm::编辑框_价格小},
    {"maxPrice", &state::MainForm::编辑框_价格大},
    {"filterKeywords", &state::MainForm::编辑框_过滤关键词},
};

}  // namespace

FormValues ReadFormValues(const state::MainForm& form) {
  FormValues values;
  for (const Box& entry : kBoxes) values.emplace_back(entry.name, (form.*entry.box).Text());
  // The Tmall box is checked first, so it wins if both are checked; with neither checked the scope
  // is "all".
  values.emplace_back("scope", form.单选框_天猫.IsChecked()   ? "tmall"
                               : form.单选框_淘宝.IsChecked() ? "taobao"
                                                              : "all");
  values.emplace_back("shopLevel", std::to_string(form.组合框_店铺等级.SelectedIndex()));
  values.emplace_back("couponsOnly", form.searchCouponsOnly ? "1" : "0");
  return values;
}

void ApplyFormValues(const FormValues& values, state::MainForm& form) {
  // A run kept without the coupon choice asked for every item.
  form.searchCouponsOnly = false;
  for (const auto& [name, value] : values) {
    for (const Box& entry : kBoxes) {
      // A name that matches no box and no choice below is ignored.
      if (name == entry.name) (form.*entry.box).SetText(value);
    }
    if (name == "scope") {
      // A scope value other than these three leaves the radio buttons as they are.
      if (value == "tmall") form.单选框_天猫.SetChecked(true);
      if (value == "taobao") form.单选框_淘宝.SetChecked(true);
      if (value == "all") form.单选框_所有的.SetChecked(true);
    }
    if (name == "couponsOnly") form.searchCouponsOnly = value == "1";
    if (name == "shopLevel") {
      int index = -1;
      // Only a whole decimal number is applied. For example, "3" selects index 3, while "3x" or ""
      // leaves the selection unchanged.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
      if (error == std::errc() && end == value.data() + value.size()) {
        form.组合框_店铺等级.SetSelectedIndex(index);
      }
    }
  }
}

std::string FormValue(const FormValues& values, const std::string& name) {
  for (const auto& [key, value] : values) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace corvane::engine

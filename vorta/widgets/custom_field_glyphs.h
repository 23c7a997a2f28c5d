#pragma once

#include "brenk_common/models/enums/custom_field_type.h"

// Code points of the icon font for the custom field views.
namespace vorta::fieldglyphs {

inline constexpr char16_t textFields = 0xE262;
inline constexpr char16_t numbers = 0xE400;
inline constexpr char16_t calendar = 0xE878;
inline constexpr char16_t dropDownCircle = 0xE5C6;
inline constexpr char16_t checkBox = 0xE834;
inline constexpr char16_t personOutline = 0xE7FF;
inline constexpr char16_t moreHorizontal = 0xE5D3;
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t close = 0xE5CD;

// The icon of a field type (pickers, dialog titles, chips).
inline char16_t forType(brenk::CustomFieldType type) {
  switch (type) {
    case brenk::CustomFieldType::TEXT: return textFields;
    case brenk::CustomFieldType::NUMBER: return numbers;
    case brenk::CustomFieldType::DATE: return calendar;
    case brenk::CustomFieldType::SINGLE_SELECT: return dropDownCircle;
    case brenk::CustomFieldType::MULTI_SELECT: return checkBox;
    case brenk::CustomFieldType::PEOPLE: return personOutline;
  }
  return textFields;
}

}  // namespace vorta::fieldglyphs

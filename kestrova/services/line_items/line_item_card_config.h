#pragma once

namespace kestrova::lineitems {

// The display switches of a line-item card. The editor copies the defaults with the item's
// depth, whether it is a child, and whether edit and delete are offered.
struct LineItemCardConfig {
  int depth = 0;
  bool isChild = false;
  bool showEdit = true;
  bool showDelete = true;
  bool showTypeBadge = true;
  bool showConfidence = true;
  bool showTaxPricing = true;
  bool showQuantityAndRate = true;
  bool showMargin = true;
  bool showDescription = true;
  bool showLocation = false;
  bool showQuantityChip = false;
  bool showUnitChip = false;
  bool showTypeChip = false;

  // Type badge or tax pricing on: the wide / narrow layouts; both off: the classic one.
  bool usesUnifiedLayout() const { return showTypeBadge || showTaxPricing; }
  friend bool operator==(const LineItemCardConfig&, const LineItemCardConfig&) = default;
};

inline constexpr LineItemCardConfig kDefaultLineItemCardConfig{};

}  // namespace kestrova::lineitems

// What the work hub opens: the hub's background, menu backdrop, button sheets, information
// panels with their digit, symbol and icon sheets, the item popups' panels and sheets, the
// shop's panels, goods, page and exit buttons and dialog, the shopkeeper and the shop's
// background (each picture or cell labelled with its file name); the help-line texts of the hub
// and the shop's descriptions; the shop's voices and tutorial script; and the scripts of the
// hub's action events with the event rows the table lacked.
#pragma once

#include <cstdint>
#include <string>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

void AddHubSamples(SampleDataWriter& writer);
// The pictures and the two texts alone (tests that write their own event table).
void AddHubPictures(SampleDataWriter& writer);

// The two texts' bytes (Shift-JIS, CRLF).
std::string HubHelpText();
std::string ShopDescriptionText();

// The name and the price written on slot's good (0..33), which the shop charges for it.
std::string ShopGoodName(int slot);
int ShopGoodPrice(int slot);
// The size of one cell of the hub's menu buttons and of the shop's goods buttons.
constexpr int kHubButtonWidth = 110, kHubButtonHeight = 40;
constexpr int kShopGoodWidth = 104, kShopGoodHeight = 36;
// The size of one cell of obj\c000_038.bmp, the popups' and the options' small digits: narrow
// enough for the popups' costs near their panels' right edges (at x 486 on a panel that ends at
// 504), tall enough to write them as large as the figures beside them.
constexpr int kSmallDigitWidth = 14, kSmallDigitHeight = 28;
// The height their figures are written at, across the middle of the cell.
int SmallDigitTextHeight();

}  // namespace sampledata

#include <cstdint>
#include <vector>

#include "tools/standin/demo_png.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

// A small bar chart: four bars of rising height on a light background.
std::string demoChartPng() {
  constexpr int kWidth = 240;
  constexpr int kHeight = 140;
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3, 0xF4);
  const int heights[] = {40, 70, 95, 120};
  const std::uint8_t colours[][3] = {{0x42, 0x85, 0xF4}, {0x34, 0xA8, 0x53}, {0xFB, 0xBC, 0x05}, {0xEA, 0x43, 0x35}};
  for (int bar = 0; bar < 4; ++bar) {
    const int left = 20 + bar * 55;
    for (int y = kHeight - 10 - heights[bar]; y < kHeight - 10; ++y) {
      for (int x = left; x < left + 40; ++x) {
        std::uint8_t* pixel = &rgb[(std::size_t(y) * kWidth + x) * 3];
        pixel[0] = colours[bar][0];
        pixel[1] = colours[bar][1];
        pixel[2] = colours[bar][2];
      }
    }
  }
  return encodeRgbPng(kWidth, kHeight, rgb);
}

}  // namespace

// Pictures on the open web that the demo documents embed by an http address.
void registerDemoPictureRoutes(StandinServer& server) {
  server.addRoute("GET", "/demo-pictures/chart.png", [](const Request&, Response& res, const Params&) {
    static const std::string png = demoChartPng();
    res.status = 200;
    res.set_content(png, "image/png");
  }, StandinServer::Access::open);
}

}  // namespace standin

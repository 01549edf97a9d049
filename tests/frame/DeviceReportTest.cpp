// The device report that starts the log.
#include <gtest/gtest.h>

#include "HostWindowFixture.h"
#include "TestDevice.h"
#include "frame/DeviceReport.h"

namespace {

// One row of the parameterized suite: the device type and packed driver version handed to the
// simulated device, plus the exact report text BuildDeviceReport must return.
struct ReportCase {
  const char* name;
  int deviceType;
  uint64_t driverVersion;
  const char* expected;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class DeviceReportTest : public HostWindowTest, public ::testing::WithParamInterface<ReportCase> {
 protected:
  // The device is released before the config is reset and the live-object check runs; otherwise
  // LiveObjects would still hold it and the check would fail.
  void TearDown() override {
    device_.Release();
    winsim::SetDeviceConfig(winsim::DeviceConfig{});
    EXPECT_TRUE(winsim::LiveObjects().empty());
    HostWindowTest::TearDown();
  }

  TestDevice device_;
};

TEST_P(DeviceReportTest, NamesTheDeviceAndTheShaderProfiles) {
  const ReportCase& c = GetParam();
  winsim::DeviceConfig config;
  config.deviceType = c.deviceType;
  config.adapterDescription = "Test Adapter 9000";
  config.driverVersion = c.driverVersion;
  winsim::SetDeviceConfig(config);
  device_.Create(host_, static_cast<D3DDEVTYPE>(c.deviceType));
  ASSERT_NE(device_.device, nullptr);
  EXPECT_EQ(BuildDeviceReport(device_.device), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceReportTest,
    ::testing::Values(
        ReportCase{"Hardware", D3DDEVTYPE_HAL, 0x000A000B000C000Dull,
                   "Device: HAL: Test Adapter 9000 (driver: 10.11.12.13)\nShaderVersion: vs_3_0, ps_3_0\n\n"},
        ReportCase{"HardwareWithLargeParts", D3DDEVTYPE_HAL, 0xFFFF000100020003ull,
                   "Device: HAL: Test Adapter 9000 (driver: 65535.1.2.3)\nShaderVersion: vs_3_0, ps_3_0\n\n"},
        ReportCase{"Reference", D3DDEVTYPE_REF, 0x0001000200030004ull,
                   "Device: REF\nShaderVersion: vs_3_0, ps_3_0\n\n"},
        ReportCase{"Software", D3DDEVTYPE_SW, 0x0001000200030004ull,
                   "Device: SW\nShaderVersion: vs_3_0, ps_3_0\n\n"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

}  // namespace

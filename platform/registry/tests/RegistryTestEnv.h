// Points every per-user location at a test's own folder, so tests never read or change the
// registry file of the person running them, and the seeded values are known.
#pragma once

#include <cstdlib>
#include <string>

namespace registrytest {

class RegistryEnv {
 public:
  explicit RegistryEnv(const std::string& root)
      : m_StorePath(root + "/config/velmora/registry.reg"),
        m_DataHome(root + "/data"),
        m_ConfigHome(root + "/config") {
    setenv("VELMORA_REGISTRY", m_StorePath.c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_ConfigHome.c_str(), 1);
    setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
  }
  const std::string& StorePath() const { return m_StorePath; }
  const std::string& DataHome() const { return m_DataHome; }
  const std::string& ConfigHome() const { return m_ConfigHome; }

 private:
  std::string m_StorePath;
  std::string m_DataHome;
  std::string m_ConfigHome;
};

}  // namespace registrytest

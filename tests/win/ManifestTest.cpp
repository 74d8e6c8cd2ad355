// The application manifests as built into the two programs (they lie beside
// this test program): the systems they declare support for, the common
// controls they bind to and the rights they ask for.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/driver/Driver.h"

namespace {

// The RT_MANIFEST resource 1 of a program file; empty when it has none.
std::string ProgramManifest(const std::wstring& exeName) {
  const std::wstring path = e2e::BinDir() + exeName;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string text;
  if (HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */)) {
    if (HGLOBAL data = LoadResource(module, res)) {
      const char* bytes = static_cast<const char*>(LockResource(data));
      if (bytes) text.assign(bytes, SizeofResource(module, res));
    }
  }
  FreeLibrary(module);
  return text;
}

// The text between <tag ...> and </tag>, the opening tag included; empty when missing.
std::string Element(const std::string& xml, const std::string& tag) {
  const size_t start = xml.find("<" + tag);
  if (start == std::string::npos) return {};
  const size_t end = xml.find("</" + tag + ">", start);
  if (end == std::string::npos) return {};
  return xml.substr(start, end - start);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Manifests, BothProgramsDeclareWindows7To11AndKeepTheirControlsAndRights) {
  const struct {
    const wchar_t* exe;
    const char* executionLevel;
  } programs[] = {
      {L"Padlume.exe", "asInvoker"},
      {L"PadlumeTool.exe", "requireAdministrator"},
  };
  const struct {
    const char* system;
    const char* id;
  } systems[] = {
      {"Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
      {"Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
      {"Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
      {"Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(testing::Message() << std::string(program.exe, program.exe + wcslen(program.exe)));
    const std::string manifest = ProgramManifest(program.exe);
    ASSERT_FALSE(manifest.empty()) << "no manifest resource";

    const std::string compatibility = Element(manifest, "compatibility");
    ASSERT_FALSE(compatibility.empty()) << manifest;
    EXPECT_TRUE(Contains(compatibility, "xmlns=\"urn:schemas-microsoft-com:compatibility.v1\""));
    const std::string application = Element(compatibility, "application");
    for (const auto& system : systems) {
      EXPECT_TRUE(Contains(application, std::string("<supportedOS Id=\"") + system.id + "\""))
          << system.system << " is not declared";
    }

    // What the manifests declared before: common controls 6 and the rights asked for.
    const std::string dependency = Element(manifest, "dependency");
    EXPECT_TRUE(Contains(dependency, "name=\"Microsoft.Windows.Common-Controls\""));
    EXPECT_TRUE(Contains(dependency, "version=\"6.0.0.0\""));
    EXPECT_TRUE(Contains(dependency, "publicKeyToken=\"6595b64144ccf1df\""));
    const std::string security = Element(manifest, "trustInfo");
    EXPECT_TRUE(Contains(security, std::string("level=\"") + program.executionLevel + "\""));
    EXPECT_TRUE(Contains(security, "uiAccess=\"false\""));
  }
}

// Per-monitor DPI awareness, version 2 where the system knows it, version 1
// on Windows 8.1 and early Windows 10 (an older system reads only the entry it knows).
TEST(Manifests, BothProgramsArePerMonitorDpiAwareWithTheOlderFormsAsFallbacks) {
  for (const wchar_t* exe : {L"Padlume.exe", L"PadlumeTool.exe"}) {
    SCOPED_TRACE(testing::Message() << std::string(exe, exe + wcslen(exe)));
    const std::string manifest = ProgramManifest(exe);
    ASSERT_FALSE(manifest.empty()) << "no manifest resource";
    const std::string settings = Element(manifest, "windowsSettings");
    ASSERT_FALSE(settings.empty()) << manifest;
    // Inside <application xmlns="urn:schemas-microsoft-com:asm.v3">.
    const size_t opening = manifest.rfind("<application", manifest.find("<windowsSettings"));
    ASSERT_NE(opening, std::string::npos);
    EXPECT_TRUE(Contains(manifest.substr(opening, manifest.find('>', opening) - opening),
                         "xmlns=\"urn:schemas-microsoft-com:asm.v3\""));

    const std::string aware = Element(settings, "dpiAware");
    EXPECT_TRUE(Contains(aware, "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\"")) << aware;
    EXPECT_TRUE(Contains(aware, ">true/pm")) << aware;
    const std::string awareness = Element(settings, "dpiAwareness");
    EXPECT_TRUE(Contains(awareness, "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"")) << awareness;
    EXPECT_TRUE(Contains(awareness, ">PerMonitorV2, PerMonitor")) << awareness;
  }
}

// Starts the engine with plain callbacks and prints "result=N":
//   run_probe ASSETS ICU [VM ARG | +SWITCH ...]
// an argument starting with "+" is an engine switch (without the "+"), any other a VM argument.
#include <cstdio>
#include <string>
#include <vector>

#include "embedder/embedder.h"

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  auto engine = ferrowind::embedder::NewFlutterEngine();
  engine->GLMakeCurrent = engine->GLClearCurrent = engine->GLPresent = [] { return true; };
  engine->GLMakeResourceCurrent = [] { return true; };
  engine->GLFboCallback = [] { return 0; };
  engine->GLProcResolver = [](const std::string&) { return nullptr; };
  engine->GLExternalTextureFrameCallback = [](int64_t, size_t, size_t) {
    return std::optional<ferrowind::embedder::FlutterOpenGLTexture>();
  };
  engine->TaskRunnerRunOnCurrentThread = [] { return false; };
  engine->TaskRunnerPostTask = [](FlutterTask, uint64_t) {};
  engine->PlatfromMessage = [](std::shared_ptr<ferrowind::embedder::PlatformMessage>) {};
  engine->AssetsPath = argv[1];
  engine->IcuDataPath = argv[2];
  ferrowind::embedder::FlutterEngine* box = engine.get();
  std::vector<std::string> vmArguments, switches;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.starts_with("+")) {
      switches.push_back(a.substr(1));
    } else {
      vmArguments.push_back(a);
    }
  }
  const int result = engine->Run(&box, vmArguments, switches);
  std::string line = "result=" + std::to_string(result) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (engine->Engine != nullptr) engine->Shutdown();
  return 0;
}

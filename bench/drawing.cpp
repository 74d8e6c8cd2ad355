// Costs of the lock screen's drawing on this machine: one drag move, one
// resting picture, one frame of each blinds effect and the strip cache, each
// against one bare full-surface layered-window update measured in the same run.
// Prints figures; run it through scripts/bench.sh.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "app/Forms.h"
#include "app/LockController.h"
#include "core/ImageCache.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/FrmPattern.h"
#include "core/ModDraw.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "session/FrmBackground.h"
#include "core/rules/LockState.h"
#include "tests/e2e/driver/LockSession.h"

#include "bench/BenchClock.h"

namespace {

using bench::Median;
using bench::Now;

// Milliseconds of `runs` calls of `work`, `prepare` run untimed before each.
// A short pause before each call lets the display server finish the last
// push, so each sample is the cost of one event, as a dragging user sees it.
std::vector<double> Samples(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    prepare();
    Sleep(15);
    const double start = Now();
    work();
    samples.push_back(Now() - start);
  }
  return samples;
}

double Measure(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  return Median(Samples(runs, prepare, work));
}

// The bare full-surface update, set by main.
std::function<void()> BareUpdate;

// A figure and the bare update sampled alternately with it, so that both see
// the same load on the machine (it is shared, and the load moves).
struct Figure {
  double Ms = 0;
  double BareMs = 0;
};

Figure MeasurePaired(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> samples, bare;
  for (int i = 0; i < runs; ++i) {
    Sleep(15);
    double start = Now();
    BareUpdate();
    bare.push_back(Now() - start);
    prepare();
    Sleep(15);
    start = Now();
    work();
    samples.push_back(Now() - start);
  }
  return Figure{Median(samples), Median(bare)};
}

void Row(const char* what, const Figure& f) {
  std::printf("  %-52s %8.2f ms  %5.2fx  (bare update %.2f ms)\n", what, f.Ms, f.BareMs > 0 ? f.Ms / f.BareMs : 0.0,
              f.BareMs);
}

// Private bytes of this process, in MB, and what they grew by since the last call.
struct MemoryTrail {
  double last = 0;
  std::vector<std::pair<const char*, double>> steps;
  void Step(const char* what) {
    const double mb = e2e::ProcessMemory(GetCurrentProcessId()).privateBytes / (1024.0 * 1024.0);
    steps.emplace_back(what, mb - last);
    last = mb;
  }
  void Print() const {
    std::printf("Private bytes of this benchmark as the lock screen is built (MB, growth per step):\n");
    for (const auto& [what, grew] : steps) std::printf("  %-52s %+7.1f\n", what, grew);
    std::printf("  %-52s %7.1f\n", "total", last);
  }
};

}  // namespace

int main() {
  MemoryTrail memory;
  memory.Step("the program itself");
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  memory.Step("GDI+ started");
  Config = ConfigRecord{};
  Config.AlertWord = FixedText(L"请别碰我的电脑！", kAlertWordLength);
  InitScreenMetrics();
  App::Forms.Lock = LockController::Create();
  if (!App::Forms.Lock) return 1;
  memory.Step("cover and pattern window created");
  LoadPatternImages();
  memory.Step("small pictures (panel, rings, alarm pictures)");
  ReloadBackground(kSlotBackground);
  memory.Step("background scaled to the screen");
  BuildBlindStrips();
  memory.Step("blind strips built");
  FrmBackground& cover = App::Forms.Lock->Cover();
  FrmPattern& pattern = App::Forms.Lock->Pattern();

  cover.IniBackground();
  cover.ShowTopmost();
  pattern.ShowTopmostFocused();
  pattern.Timer2_Timer();
  pattern.PatternNormal();
  memory.Step("both windows shown with their pictures");
  memory.Print();

  std::printf("Screen %d x %d, grid %d x %d, medians\n", ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx,
              PatternGrid::Grid.GridDim, PatternGrid::Grid.GridDim);
  const int runs = 60;
  auto nothing = [] {};

  BareUpdate = [&] { pattern.UpdateGDIPlus(); };
  const Figure bare = MeasurePaired(runs, nothing, nothing);
  Row("bare full-surface UpdateLayeredWindow (pattern window)", Figure{bare.BareMs, bare.BareMs});

  // A drag through the grid: every move adds one dot (the moves that add
  // nothing draw nothing). A new drag starts after the last dot.
  const std::vector<int32_t> path = {1, 2, 3, 6, 5, 4, 7, 8, 9};
  std::size_t next = 0;
  auto addDot = [&] {
    if (next == 0) {
      pattern.DrawnPattern.Reset(PatternGrid::Grid.DotCount());
      pattern.PatternNormal();
    }
    pattern.DrawnPattern.Enter(path[next]);
    next = (next + 1) % path.size();
  };
  const Figure drag = MeasurePaired(runs, addDot, [&] { pattern.PatternAction(false); });
  Row("drag move: PatternAction(false) with its push", drag);
  const DotLayout& corner = PatternGrid::Grid.LockDots[0];
  const RECT panelRect{corner.Left, corner.Top, corner.Left + PatternGrid::Grid.PanelSize,
                       corner.Top + PatternGrid::Grid.PanelSize};
  Row("  its floor: a panel-sized dirty-rectangle push",
      MeasurePaired(runs, nothing, [&] { pattern.Canvas().Push(pattern.hwnd(), 255, &panelRect); }));
  Row("drag move drawn from scratch (for comparison)", MeasurePaired(
                                                           runs / 2,
                                                           [&] {
                                                             addDot();
                                                             pattern.ForgetReusedPicture();
                                                           },
                                                           [&] { pattern.PatternAction(false); }));
  Row("release: PatternAction(true) with its push", MeasurePaired(
                                                        runs,
                                                        [&] {
                                                          addDot();
                                                          pattern.PatternAction(false);
                                                        },
                                                        [&] { pattern.PatternAction(true); }));
  Row("PatternNormal after a drag (erases the pattern)", MeasurePaired(
                                                             runs,
                                                             [&] {
                                                               addDot();
                                                               pattern.PatternAction(false);
                                                             },
                                                             [&] { pattern.PatternNormal(); }));
  Row("PatternNormal drawn from scratch (clock changed)",
      MeasurePaired(
          runs / 2, [&] { pattern.ForgetReusedPicture(); }, [&] { pattern.PatternNormal(); }));

  // The siren's intrusion screen: the picture changes colour at each flash,
  // the countdown once a second (every second flash).
  int32_t secondsLeft = 600;
  Row("siren flash, same countdown, with its push",
      MeasurePaired(runs, nothing, [&] { pattern.PatternAlert(secondsLeft); }));
  Row("siren flash, new countdown, with its push",
      MeasurePaired(runs, nothing, [&] { pattern.PatternAlert(--secondsLeft); }));
  pattern.PatternNormal();

  // What a lock makes when nothing is kept at rest: the background scaled to
  // the screen, made from the picture file (no kept copy: the first lock after
  // a new picture, screen size or DPI) and read back from the kept copy.
  const std::wstring keptCopy = BackgroundCacheFile();
  const Figure madeAnew = MeasurePaired(
      3,
      [&] {
        ReleaseImageSlot(kSlotBackground);
        DeleteFileW(keptCopy.c_str());
      },
      [] { ReloadBackground(kSlotBackground); });
  Row("background decoded and scaled (no kept copy)", madeAnew);
  const Figure readBack = MeasurePaired(
      7, [] { ReleaseImageSlot(kSlotBackground); }, [] { ReloadBackground(kSlotBackground); });
  Row("background read back from its kept copy", readBack);
  const double readRatio = readBack.BareMs > 0 ? readBack.Ms / readBack.BareMs : 0.0;
  std::printf("Target: background ready for the lock <= 3x bare update: %s (%.2fx; made anew %.2fx)\n",
              readRatio <= 3.0 ? "met" : "MISSED", readRatio, madeAnew.BareMs > 0 ? madeAnew.Ms / madeAnew.BareMs : 0.0);

  // Blinds: the strips, one frame of each effect.
  Row("blind strips set up (slices of the background)",
      MeasurePaired(
          5, [] { FreeBlindStrips(); }, [] { BuildBlindStrips(); }));
  ComputeBlindOffsets();
  BuildClearStrip();
  Row("cover: bare full-surface UpdateLayeredWindow", MeasurePaired(runs / 2, nothing, [&] { cover.UpdateGDIPlus(); }));

  int step = 0;
  auto nextStep = [&] { step = (step + 1) % (Blinds::BlindSteps + 1); };
  LayeredSurface& coverSurface = const_cast<LayeredSurface&>(cover.Surface());
  auto lockFrame = [&] {
    for (int i = 1; i <= kBlindBands; ++i)
      DrawBlindStrip(coverSurface, i, step, step * kBlindStripWidth + Blinds::BlindOffsets[i], 0);
  };
  auto unlockFrame = [&] {
    for (int i = 1; i <= kBlindBands; ++i)
      DrawClearStrip(coverSurface, step * kBlindStripWidth + Blinds::BlindOffsets[i], 0);
  };
  const double lockDraw = Measure(runs, nextStep, lockFrame);
  const double unlockDraw = Measure(runs, nextStep, unlockFrame);
  Row("opening blinds frame, drawing only", Figure{lockDraw, bare.BareMs});
  Row("opening blinds frame with its push", MeasurePaired(runs / 2, nextStep, [&] {
        lockFrame();
        cover.ExUpdateGDIPlus(255);
      }));
  Row("closing blinds frame, drawing only", Figure{unlockDraw, bare.BareMs});
  Row("closing blinds frame with its push", MeasurePaired(runs / 2, nextStep, [&] {
        unlockFrame();
        cover.ExUpdateGDIPlus(255);
      }));
  std::printf("  blinds drawing against the 25 ms pause: opening %.1f %%, closing %.1f %%\n", lockDraw / 25.0 * 100,
              unlockDraw / 25.0 * 100);
  Row("cover resting picture (IniBackground)", MeasurePaired(10, nothing, [&] { cover.IniBackground(); }));

  // Whole effects against their nominal time (frames of 25 ms for the blinds, 30 ms for the fade-out).
  auto timeOf = [](const std::function<void()>& effect) {
    SystemEffectClock clock;
    const int64_t start = clock.NowMs();
    effect();
    return static_cast<double>(clock.NowMs() - start);
  };
  const double blindsNominal = (Blinds::BlindSteps + 1) * 25.0;
  const double opening = timeOf([&] { cover.LockEffectShow(); });
  const double closing = timeOf([&] { cover.UnlockEffectShow(); });
  cover.IniBackground();
  const double fade = timeOf([&] { pattern.AutoHideLockWindow(); });
  pattern.PatternNormal();
  LockState.LockWindowHidden = false;
  std::printf("  opening blinds, whole effect: %.0f ms = %.2fx its nominal %.0f ms\n", opening, opening / blindsNominal,
              blindsNominal);
  std::printf("  closing blinds, whole effect: %.0f ms = %.2fx its nominal %.0f ms\n", closing, closing / blindsNominal,
              blindsNominal);
  std::printf("  fade-out, whole effect: %.0f ms = %.2fx its nominal 960 ms\n", fade, fade / 960.0);
  const double effectRatio = std::max(opening, closing) / blindsNominal;

  const double ratio = drag.BareMs > 0 ? drag.Ms / drag.BareMs : 0.0;
  std::printf("Targets: drag move <= 0.10x bare update: %s (%.2fx); blinds drawing < 10 %% of 25 ms: %s\n",
              ratio <= 0.1 ? "met" : "MISSED", ratio, std::max(lockDraw, unlockDraw) < 2.5 ? "met" : "MISSED");
  std::printf("Targets: blinds and fade within 1.2x their nominal time: %s (blinds %.2fx, fade %.2fx)\n",
              effectRatio <= 1.2 && fade / 960.0 <= 1.2 ? "met" : "MISSED", effectRatio, fade / 960.0);

  // What an unlock lets go, and what stays.
  MemoryTrail rest;
  rest.Step("");
  App::Forms.Lock->ReleaseLockPictures();
  rest.Step("let go after an unlock (ReleaseLockPictures)");
  std::printf("After the measurements: %.1f MB private, %+.1f MB by ReleaseLockPictures\n", rest.steps[0].second,
              rest.steps[1].second);

  ReleaseImages();
  FreeBlindStrips();
  App::Forms.Lock.reset();
  Gdiplus::GdiplusShutdown(token);
  return 0;
}

// Prints length, channels, peak and RMS (dBFS) and the loop seam of WAV files.
//   kestrio_wavstat FILE.wav...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/WavFile.h"

// Each file is measured on its own; one that cannot be read is reported on stderr and turns the
// exit status to 1, while later files still print.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kestrio_wavstat FILE.wav...\n");
    return 2;
  }
  int status = 0;
  for (int a = 1; a < argc; ++a) {
    kestrio::wav::Pcm pcm;
    std::string error;
    if (!kestrio::wav::ReadFile(argv[a], pcm, &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[a], error.c_str());
      status = 1;
      continue;
    }
    std::size_t n = pcm.frames() * pcm.channels;
    // Dividing by 32768 maps -32768 to exactly -1.0; float samples pass unscaled, so their peak
    // can exceed 0 dBFS.
    auto at = [&](std::size_t i) {
      return pcm.format == kestrio::wav::SampleFormat::Int16 ? pcm.s16[i] / 32768.0 : double(pcm.f32[i]);
    };
    double peak = 0, sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double v = at(i);
      peak = std::max(peak, std::fabs(v));
      sum += v * v;
    }
    double rms = n ? std::sqrt(sum / n) : 0;
    // Silence has no finite logarithm, so it prints as -999; 0.5 gives about -6.0.
    auto db = [](double v) { return v > 0 ? 20 * std::log10(v) : -999.0; };
    // Compares channel 0 only: stereo with n = 8 reads samples 0 and 6.
    double first = n ? at(0) : 0, last = n ? at(n - pcm.channels) : 0;
    std::printf("%s: %.3f s, %d ch, %d Hz, peak %.1f dBFS, rms %.1f dBFS, first %+.4f, last %+.4f\n", argv[a],
                pcm.frames() / double(pcm.sampleRate), pcm.channels, pcm.sampleRate, db(peak), db(rms), first, last);
  }
  return status;
}

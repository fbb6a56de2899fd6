#pragma once
// The player profile, saved whole under "save". Everything starts at zero.

namespace kestrio {

struct UserStats {
  int level = 0;      // missions completed in order
  int reward = 0;     // coin balance
  int highscore = 0;  // best Endless score
  int count = 0;      // races started
  float time = 0;     // seconds ridden
  float distance = 0; // km ridden
  int crash = 0;
  float speed = 0;    // highest km/h reached
  int overtake = 0;

  template <class V>
  void Visit(V& v) {
    v("level", level);
    v("reward", reward);
    v("highscore", highscore);
    v("count", count);
    v("time", time);
    v("distance", distance);
    v("crash", crash);
    v("speed", speed);
    v("overtake", overtake);
  }
};

}  // namespace kestrio

#pragma once
// First-time hint flags, saved whole under "ux". Once true, a flag stays true
// until a full reset.

namespace kestrio {

struct UX {
  bool nxt = false;    // first race started
  bool end = false;    // Endless started, or the career finished
  bool accrt = false;  // steering tutorial started
  bool rtn = false;    // upgrade hint shown
  bool upgd = false;   // free upgrade taken
  bool tut = false;    // set together with rtn
  bool lv_5 = false;   // a race past mission 5 started
  bool miss = false;   // near-miss explanation shown
  bool combo = false;  // combo explanation shown

  template <class V>
  void Visit(V& v) {
    v("nxt", nxt);
    v("end", end);
    v("accrt", accrt);
    v("rtn", rtn);
    v("upgd", upgd);
    v("tut", tut);
    v("lv_5", lv_5);
    v("miss", miss);
    v("combo", combo);
  }
};

}  // namespace kestrio

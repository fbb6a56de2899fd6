/*
 * Holds one shared queue of label slots for the whole process. Draw fills slots in call order and
 * starts over at the first call of a new frame or another engine; the renderer reads them with
 * Count and Get, then empties the queue with Consume.
 */
#include "platform/ui/UiLabel.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {
struct Queue {
  std::uint64_t engine = 0;  // its serial: a later engine may reuse an address
  uint64_t frame = ~0ull;
  int count = 0;
  UiBox boxes[UiLabel::kMaxLabels];
  std::unique_ptr<UiText> texts[UiLabel::kMaxLabels];
};
Queue& Q() {
  static Queue q;
  return q;
}
}  // namespace

void UiLabel::Draw(Engine& engine, UiBox box, std::string_view text, float fontSize, Color color, UiHAlign h,
                   UiVAlign v) {
  Queue& q = Q();
  uint64_t frame = engine.time().frameCount;
  if (q.engine != engine.serial() || q.frame != frame) {
    q.engine = engine.serial();
    q.frame = frame;
    q.count = 0;
  }
  if (q.count >= kMaxLabels) return;
  int i = q.count++;
  // A slot's UiText outlives the frame, so the third label queued reuses slot 2's object. Queueing
  // labels in a steady order lets each one meet its earlier string.
  if (!q.texts[i]) q.texts[i] = std::make_unique<UiText>();
  UiText& t = *q.texts[i];
  t.SetText(text);
  t.fontSize = fontSize;
  t.color = color;
  t.alignH = h;
  t.alignV = v;
  q.boxes[i] = box;
}

void UiLabel::Draw(Engine& engine, float x, float y, std::string_view text, float fontSize, Color color) {
  Draw(engine, UiBox{x, y, 4096, fontSize * 1.5f}, text, fontSize, color);
}

int UiLabel::Count(const Engine& engine) {
  const Queue& q = Q();
  return q.engine == engine.serial() ? q.count : 0;
}

UiLabel::Entry UiLabel::Get(int i) { return {Q().boxes[i], Q().texts[i].get()}; }

void UiLabel::Consume() { Q().count = 0; }

}  // namespace kestrio

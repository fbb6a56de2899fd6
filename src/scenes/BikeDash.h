#pragma once
// The bike's presentation parts, added to every bike model: the chase
// camera's anchor and the camera component, and the rev counter and the
// speedometer on a small dash above the handlebar.
namespace kestrio {

class GameObject;

// Odd model numbers carry the 220-degree rev counter and a needle
// speedometer; even ones the 175-degree counter and a digital read-out.
void BuildBikeDash(GameObject& bikeRoot, int modelIndex);

}  // namespace kestrio

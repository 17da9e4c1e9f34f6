#pragma once
// The head's rotation from a phone's orientation sensor, as a browser reports it in its
// `deviceorientation` events, for a phone held in a head-mounted viewer.
//
// The event's angles (degrees) turn the earth frame (x east, y north, z up) into the device
// frame (x to the right of the portrait screen, y to its top, z out of the screen): alpha about
// z, then beta about the turned x, then gamma about the turned y. `screenAngle` is the angle the
// page's content is turned by on the device (screen.orientation.angle: 0 portrait, 90 landscape
// with the device's top to the left, as a viewer usually holds it, 270 the other way round).
// The trainee looks through the screen, into the device: the camera's forward axis is the
// screen's -z, its up axis the screen's up. North is the system's +Z and up its +Y (left-handed).
// So a phone held upright in portrait, its back to the north, gives the identity.

#include "platform/core/Math.h"

namespace TrussTrainer
{

Platform::Quat HeadFromDeviceOrientation(double alpha, double beta, double gamma, double screenAngle);

// The rotation about the vertical axis that turns the heading of `from` onto the heading of
// `to` (the heading of a rotation: where its forward axis points, seen from above). Used to
// face the lesson's start direction at the start, whichever way the trainee is turned.
Platform::Quat HeadingOffset(const Platform::Quat& from, const Platform::Quat& to);

} // namespace TrussTrainer

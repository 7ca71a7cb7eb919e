// The content library's registration: programs call it once after the game module has loaded, before
// any content names one of its classes.
#pragma once

namespace KestruneContent
{
	// Builds and registers every content class of this library. Idempotent.
	void RegisterContentClasses();
}

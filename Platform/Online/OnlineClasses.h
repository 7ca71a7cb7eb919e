// Registration of the online and common-game classes, so that the game instance creates their
// subsystems and config can name them. Call before the game instance's Init (the program's or the
// module's start-up does). Idempotent.
#pragma once

void RegisterOnlineClasses();

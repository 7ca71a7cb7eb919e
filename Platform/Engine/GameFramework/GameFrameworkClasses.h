// Registration of the game framework classes, so that config and URLs can name them
// ("/Script/KestruneGame.GameMode") and the game instance creates the framework's subsystems.
// The engine calls it in Init; tests and tools without an engine call it themselves. Idempotent.
#pragma once

void RegisterGameFrameworkClasses();

// Registers the AI module's reflected classes (so that config and content can name them). Called
// from the game module's start-up and by tests; idempotent.
#pragma once

void RegisterAIModuleClasses();

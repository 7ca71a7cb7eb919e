// Process-wide switches of the program.
#pragma once

// Whether the program runs as the editor (editing tools, editor worlds, property-change notices).
// The headless game never is; tests and tools switch it (SetEditorMode in Engine/Editor/EditorEngine.h).
// Game thread only.
extern bool GIsEditor;

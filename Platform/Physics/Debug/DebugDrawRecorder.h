// The debug-draw recorder of one world: lines, boxes, spheres, capsules, circles, points, arrows and
// strings with colour, thickness and lifetime, kept in a buffer that tests and tools read and export.
// There is no renderer: drawing means recording.
//
// Lifetime follows the engine's rules: a persistent entry stays until FlushPersistent; an entry with a
// positive lifetime stays that many seconds of world time; any other entry lasts one frame (it is dropped
// by the next Tick). Thread rules: Add and the readers may be called from any thread (one mutex);
// Tick is called by the world tick on the game thread.
//
// Export: one JSON object with a member per kind ("lines", "boxes", "spheres", "capsules", "circles",
// "points", "arrows", "strings"), each a set of flat columns of equal length per entry: "start" and
// "end" (3 numbers: line ends; box centre and half extent; sphere, capsule, circle, point and string
// location, circle normal in "end"; arrow ends), "rotation" (4, boxes and capsules), "radius" (sphere,
// capsule and circle radius, point size, arrow head size, string font scale), "halfHeight" (capsules),
// "segments" (spheres and circles), "color" (4, RGBA 0-255), "thickness", "depthPriority",
// "persistent" (0 or 1), "lifeTime", "addedTime"; strings also "text", "shadow" and "baseActor".
#pragma once

#include <mutex>

#include <nlohmann/json_fwd.hpp>

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

enum class EDebugDrawShape : uint8
{
	Line,
	Box,
	Sphere,
	Capsule,
	Circle,
	Point,
	DirectionalArrow,
	String,
};

struct FDebugDrawEntry
{
	EDebugDrawShape Shape = EDebugDrawShape::Line;
	/** Line and arrow start; box, sphere, capsule and circle centre; point and string location. */
	FVector Start = FVector(0.0, 0.0, 0.0);
	/** Line and arrow end; box half extent. */
	FVector End = FVector(0.0, 0.0, 0.0);
	FQuat Rotation = FQuat::Identity;
	/** Sphere, capsule and circle radius; point size; arrow head size. */
	float Radius = 0.f;
	float HalfHeight = 0.f;
	int32 Segments = 0;
	FColor Color = FColor(255, 255, 255, 255);
	float Thickness = 0.f;
	uint8 DepthPriority = 0;
	FString Text;
	/** Strings: drawn with a shadow; the name of the actor the location was taken relative to. */
	bool bDrawShadow = false;
	FString BaseActorName;
	bool bPersistent = false;
	float LifeTime = -1.f;
	/** World time at which the entry was added. */
	double AddedTime = 0.0;
};

class FDebugDrawRecorder
{
public:
	/** Records an entry, stamped with the current world time. Any thread. */
	void Add(FDebugDrawEntry&& Entry);
	void Add(const FDebugDrawEntry& Entry) { Add(FDebugDrawEntry(Entry)); }

	/** Advances the world time and drops what has expired. Game thread. */
	void Tick(double WorldTimeSeconds);

	/** Removes persistent entries (and every entry with a lifetime), as the engine's flush does. */
	void FlushPersistent();
	/** Removes strings only. */
	void FlushStrings();
	void Clear();

	TArray<FDebugDrawEntry> GetEntries() const;
	int32 Num() const;
	int32 CountShape(EDebugDrawShape Shape) const;
	double GetWorldTime() const;

	/** The buffer as JSON, in the column form described above. */
	FString ExportJson() const;
	/** The same, as members of Out (an object). */
	void ExportTo(nlohmann::json& Out) const;
	/** Reads the column form back (Root is the object holding the kinds); false with a reason when a
	    column is missing, of the wrong type or of the wrong length. */
	static bool ImportFrom(const nlohmann::json& Root, TArray<FDebugDrawEntry>& OutEntries, FString* OutError = nullptr);
	/** Writes ExportJson to a file; false with a log line when it cannot be written. */
	bool SaveJson(const FString& FilePath) const;

private:
	mutable std::mutex Mutex;
	TArray<FDebugDrawEntry> Entries;
	double WorldTime = 0.0;
};

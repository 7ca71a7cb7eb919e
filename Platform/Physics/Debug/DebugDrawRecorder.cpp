/*
 * Keeps a mutex-guarded list of drawn shapes with a world clock and converts the list to and from
 * JSON. Add stamps entries with the clock that Tick last set, and Tick then drops those that have
 * run out. Export and import both walk one table of kinds, so the columns written for a shape are
 * the ones demanded when reading it back. Saving goes through ExportJson and ExportTo, and only
 * ExportTo takes the lock. Import is static: it fills a caller's array and touches no recorder.
 */
#include "Physics/Debug/DebugDrawRecorder.h"

#include <nlohmann/json.hpp>

#include "Core/Math/MathUtility.h"
#include "Core/Misc/FileHelper.h"
#include "Physics/Scene/PhysicsLog.h"

namespace
{
// Persistence is tested first, so it wins over a lifetime set on the same entry. An entry added at
// 10.0 with a lifetime of 2.0 survives a tick at 11.9 and goes at 12.0, because the comparison
// includes the end time.
bool HasExpired(const FDebugDrawEntry& Entry, double Now)
{
	if (Entry.bPersistent)
	{
		return false;
	}
	if (Entry.LifeTime > 0.f)
	{
		return Now >= Entry.AddedTime + Entry.LifeTime;
	}
	// One-frame entries go at the first tick after they were drawn.
	return true;
}

} // namespace

// Overwrites whatever AddedTime the caller had set. The stamp is the time of the latest Tick, or 0
// before the first one.
void FDebugDrawRecorder::Add(FDebugDrawEntry&& Entry)
{
	// One move into the buffer, under the lock only as long as that takes.
	std::lock_guard Guard(Mutex);
	Entries.Add_GetRef(std::move(Entry)).AddedTime = WorldTime;
}

void FDebugDrawRecorder::Tick(double WorldTimeSeconds)
{
	std::lock_guard Guard(Mutex);
	// The clock must move before the removal, since the predicate reads WorldTime. It reads the
	// member directly because GetWorldTime would lock the non-recursive mutex a second time.
	WorldTime = WorldTimeSeconds;
	Entries.RemoveAll([this](const FDebugDrawEntry& Entry) { return HasExpired(Entry, WorldTime); });
}

void FDebugDrawRecorder::FlushPersistent()
{
	std::lock_guard Guard(Mutex);
	// One-frame entries stay here and are left to the next Tick.
	Entries.RemoveAll([](const FDebugDrawEntry& Entry) { return Entry.bPersistent || Entry.LifeTime > 0.f; });
}

void FDebugDrawRecorder::FlushStrings()
{
	std::lock_guard Guard(Mutex);
	// Goes by shape alone, so persistent and timed strings are removed too.
	Entries.RemoveAll([](const FDebugDrawEntry& Entry) { return Entry.Shape == EDebugDrawShape::String; });
}

// Empties the buffer but leaves WorldTime as it is, so later entries are still stamped with the
// current time.
void FDebugDrawRecorder::Clear()
{
	std::lock_guard Guard(Mutex);
	Entries.Reset();
}

TArray<FDebugDrawEntry> FDebugDrawRecorder::GetEntries() const
{
	std::lock_guard Guard(Mutex);
	// The copy is made while the guard is still held, so the caller can walk it without the lock
	// and later ticks do not change it.
	return Entries;
}

int32 FDebugDrawRecorder::Num() const
{
	std::lock_guard Guard(Mutex);
	return Entries.Num();
}

int32 FDebugDrawRecorder::CountShape(EDebugDrawShape Shape) const
{
	std::lock_guard Guard(Mutex);
	int32 Count = 0;
	for (const FDebugDrawEntry& Entry : Entries)
	{
		Count += Entry.Shape == Shape ? 1 : 0;
	}
	return Count;
}

double FDebugDrawRecorder::GetWorldTime() const
{
	// Tick may be writing the time on another thread; reading it without the lock would be a data
	// race.
	std::lock_guard Guard(Mutex);
	return WorldTime;
}

namespace
{
	// Says which optional columns a kind has. Columns without a flag exist for every kind, except
	// the three text columns, which are tied to the String shape.
	struct FKindColumns
	{
		EDebugDrawShape Shape;
		const char* Name;
		bool bEnd;
		bool bRotation;
		bool bRadius;
		bool bHalfHeight;
		bool bSegments;
	};

	// Export and import both loop over this table. A shape without a row would be skipped silently
	// on export, and changing a flag changes the format, so that files written earlier may no
	// longer import.
	constexpr FKindColumns Kinds[] = {
		{EDebugDrawShape::Line, "lines", true, false, false, false, false},
		{EDebugDrawShape::Box, "boxes", true, true, false, false, false},
		{EDebugDrawShape::Sphere, "spheres", false, false, true, false, true},
		{EDebugDrawShape::Capsule, "capsules", false, true, true, true, false},
		{EDebugDrawShape::Circle, "circles", true, false, true, false, true},
		{EDebugDrawShape::Point, "points", false, false, true, false, false},
		{EDebugDrawShape::DirectionalArrow, "arrows", true, false, true, false, false},
		{EDebugDrawShape::String, "strings", false, false, true, false, false},
	};

	// Appends three plain numbers, not a nested array: the vector of entry 2 sits at indices 6, 7
	// and 8.
	void PushVector(nlohmann::json& Column, const FVector& V)
	{
		Column.push_back(V.X);
		Column.push_back(V.Y);
		Column.push_back(V.Z);
	}

	// Checks one column and points Out at it inside the caller's JSON, without a copy, so the
	// pointer lasts only as long as that document. Expected counts values, not entries: two
	// entries need 6 for "start". On failure Out is left unchanged.
	bool ReadColumn(const nlohmann::json& Kind, const char* KindName, const char* Column, size_t Expected, bool bStrings,
		const nlohmann::json*& Out, FString* OutError)
	{
		const auto Found = Kind.find(Column);
		if (Found == Kind.end() || !Found->is_array() || Found->size() != Expected)
		{
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("%s: column \"%s\" is missing or does not hold %d values"), KindName, Column, int32(Expected));
			}
			return false;
		}
		for (const nlohmann::json& Value : *Found)
		{
			// Booleans do not count as numbers in nlohmann::json. The string mode accepts both
			// strings and booleans because "shadow" shares it with the text columns; ImportFrom
			// settles the exact type for each entry.
			if (bStrings ? !(Value.is_string() || Value.is_boolean()) : !Value.is_number())
			{
				if (OutError)
				{
					*OutError = FString::Printf(TEXT("%s: column \"%s\" holds a value of the wrong type"), KindName, Column);
				}
				return false;
			}
		}
		Out = &*Found;
		return true;
	}
} // namespace

void FDebugDrawRecorder::ExportTo(nlohmann::json& Out) const
{
	// Held across all kinds, so the export is one consistent snapshot. Callers must not already
	// hold the mutex.
	std::lock_guard Guard(Mutex);
	for (const FKindColumns& Kind : Kinds)
	{
		nlohmann::json Columns = nlohmann::json::object();
		// Created as arrays rather than left null, so a kind with no entries still writes empty
		// columns, which ReadColumn accepts.
		nlohmann::json Start = nlohmann::json::array(), End = nlohmann::json::array(), Rotation = nlohmann::json::array();
		nlohmann::json Radius = nlohmann::json::array(), HalfHeight = nlohmann::json::array(), Segments = nlohmann::json::array();
		nlohmann::json Color = nlohmann::json::array(), Thickness = nlohmann::json::array(), Depth = nlohmann::json::array();
		nlohmann::json Persistent = nlohmann::json::array(), LifeTime = nlohmann::json::array(), Added = nlohmann::json::array();
		nlohmann::json Text = nlohmann::json::array(), Shadow = nlohmann::json::array(), BaseActor = nlohmann::json::array();
		for (const FDebugDrawEntry& Entry : Entries)
		{
			if (Entry.Shape != Kind.Shape)
			{
				continue;
			}
			PushVector(Start, Entry.Start);
			if (Kind.bEnd)
			{
				PushVector(End, Entry.End);
			}
			if (Kind.bRotation)
			{
				Rotation.push_back(Entry.Rotation.X);
				Rotation.push_back(Entry.Rotation.Y);
				Rotation.push_back(Entry.Rotation.Z);
				Rotation.push_back(Entry.Rotation.W);
			}
			if (Kind.bRadius)
			{
				Radius.push_back(Entry.Radius);
			}
			if (Kind.bHalfHeight)
			{
				HalfHeight.push_back(Entry.HalfHeight);
			}
			if (Kind.bSegments)
			{
				Segments.push_back(Entry.Segments);
			}
			Color.push_back(Entry.Color.R);
			Color.push_back(Entry.Color.G);
			Color.push_back(Entry.Color.B);
			Color.push_back(Entry.Color.A);
			Thickness.push_back(Entry.Thickness);
			Depth.push_back(Entry.DepthPriority);
			// Written as a number because the reader requires numeric values in this column.
			Persistent.push_back(Entry.bPersistent ? 1 : 0);
			LifeTime.push_back(Entry.LifeTime);
			Added.push_back(Entry.AddedTime);
			if (Kind.Shape == EDebugDrawShape::String)
			{
				Text.push_back(std::string(*Entry.Text));
				Shadow.push_back(Entry.bDrawShadow);
				BaseActor.push_back(std::string(*Entry.BaseActorName));
			}
		}
		Columns["start"] = std::move(Start);
		if (Kind.bEnd)
		{
			Columns["end"] = std::move(End);
		}
		if (Kind.bRotation)
		{
			Columns["rotation"] = std::move(Rotation);
		}
		if (Kind.bRadius)
		{
			Columns["radius"] = std::move(Radius);
		}
		if (Kind.bHalfHeight)
		{
			Columns["halfHeight"] = std::move(HalfHeight);
		}
		if (Kind.bSegments)
		{
			Columns["segments"] = std::move(Segments);
		}
		Columns["color"] = std::move(Color);
		Columns["thickness"] = std::move(Thickness);
		Columns["depthPriority"] = std::move(Depth);
		Columns["persistent"] = std::move(Persistent);
		Columns["lifeTime"] = std::move(LifeTime);
		Columns["addedTime"] = std::move(Added);
		if (Kind.Shape == EDebugDrawShape::String)
		{
			Columns["text"] = std::move(Text);
			Columns["shadow"] = std::move(Shadow);
			Columns["baseActor"] = std::move(BaseActor);
		}
		// Replaces a member of the same name in Out and leaves its other members alone.
		Out[Kind.Name] = std::move(Columns);
	}
}

FString FDebugDrawRecorder::ExportJson() const
{
	nlohmann::json Root = nlohmann::json::object();
	ExportTo(Root);
	// The lock was released when ExportTo returned, so turning the JSON into text does not hold up
	// threads that are drawing.
	return FString(Root.dump().c_str());
}

// Entries come back grouped by kind in table order, not in the order they were drawn.
bool FDebugDrawRecorder::ImportFrom(const nlohmann::json& Root, TArray<FDebugDrawEntry>& OutEntries, FString* OutError)
{
	if (!Root.is_object())
	{
		if (OutError)
		{
			*OutError = TEXT("the drawing is not an object");
		}
		return false;
	}
	// Collects into a local array so that a failure in a later kind leaves OutEntries untouched.
	TArray<FDebugDrawEntry> Read;
	for (const FKindColumns& Kind : Kinds)
	{
		const auto Found = Root.find(Kind.Name);
		if (Found == Root.end() || !Found->is_object())
		{
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("the kind \"%s\" is missing"), Kind.Name);
			}
			return false;
		}
		const nlohmann::json& Columns = *Found;
		const auto Colors = Columns.find("color");
		if (Colors == Columns.end() || !Colors->is_array() || Colors->size() % 4 != 0)
		{
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("%s: column \"color\" is missing or not four values per entry"), Kind.Name);
			}
			return false;
		}
		// The colour column sets the entry count because every kind has it: 8 values mean 2
		// entries, so "start" must then hold 6 and "thickness" 2.
		const size_t Count = Colors->size() / 4;
		const nlohmann::json *Start = nullptr, *End = nullptr, *Rotation = nullptr, *Radius = nullptr, *HalfHeight = nullptr;
		const nlohmann::json *Segments = nullptr, *Color = nullptr, *Thickness = nullptr, *Depth = nullptr, *Persistent = nullptr;
		const nlohmann::json *LifeTime = nullptr, *Added = nullptr, *Text = nullptr, *Shadow = nullptr, *BaseActor = nullptr;
		// The chain stops at the first bad column, so OutError names that one. Columns the kind
		// lacks are not looked up and their pointers stay null, which the loop below relies on.
		// Colour is read again here to check that its values are numbers.
		const bool bColumnsRead = ReadColumn(Columns, Kind.Name, "start", Count * 3, false, Start, OutError)
			&& (!Kind.bEnd || ReadColumn(Columns, Kind.Name, "end", Count * 3, false, End, OutError))
			&& (!Kind.bRotation || ReadColumn(Columns, Kind.Name, "rotation", Count * 4, false, Rotation, OutError))
			&& (!Kind.bRadius || ReadColumn(Columns, Kind.Name, "radius", Count, false, Radius, OutError))
			&& (!Kind.bHalfHeight || ReadColumn(Columns, Kind.Name, "halfHeight", Count, false, HalfHeight, OutError))
			&& (!Kind.bSegments || ReadColumn(Columns, Kind.Name, "segments", Count, false, Segments, OutError))
			&& ReadColumn(Columns, Kind.Name, "color", Count * 4, false, Color, OutError)
			&& ReadColumn(Columns, Kind.Name, "thickness", Count, false, Thickness, OutError)
			&& ReadColumn(Columns, Kind.Name, "depthPriority", Count, false, Depth, OutError)
			&& ReadColumn(Columns, Kind.Name, "persistent", Count, false, Persistent, OutError)
			&& ReadColumn(Columns, Kind.Name, "lifeTime", Count, false, LifeTime, OutError)
			&& ReadColumn(Columns, Kind.Name, "addedTime", Count, false, Added, OutError)
			&& (Kind.Shape != EDebugDrawShape::String
				|| (ReadColumn(Columns, Kind.Name, "text", Count, true, Text, OutError)
					&& ReadColumn(Columns, Kind.Name, "shadow", Count, true, Shadow, OutError)
					&& ReadColumn(Columns, Kind.Name, "baseActor", Count, true, BaseActor, OutError)));
		if (!bColumnsRead)
		{
			return false;
		}
		auto Vec = [](const nlohmann::json& Column, size_t Index) {
			return FVector(Column[Index * 3].get<double>(), Column[Index * 3 + 1].get<double>(), Column[Index * 3 + 2].get<double>());
		};
		// Clamps before narrowing, so 300 becomes 255 and -5 becomes 0 instead of wrapping round.
		auto Byte = [](const nlohmann::json& Value) { return uint8(FMath::Clamp(Value.get<int32>(), 0, 255)); };
		for (size_t Index = 0; Index < Count; ++Index)
		{
			FDebugDrawEntry Entry;
			Entry.Shape = Kind.Shape;
			Entry.Start = Vec(*Start, Index);
			if (End)
			{
				Entry.End = Vec(*End, Index);
			}
			if (Rotation)
			{
				Entry.Rotation = FQuat((*Rotation)[Index * 4].get<double>(), (*Rotation)[Index * 4 + 1].get<double>(),
					(*Rotation)[Index * 4 + 2].get<double>(), (*Rotation)[Index * 4 + 3].get<double>());
			}
			Entry.Radius = Radius ? (*Radius)[Index].get<float>() : 0.f;
			Entry.HalfHeight = HalfHeight ? (*HalfHeight)[Index].get<float>() : 0.f;
			Entry.Segments = Segments ? (*Segments)[Index].get<int32>() : 0;
			Entry.Color = FColor(Byte((*Color)[Index * 4]), Byte((*Color)[Index * 4 + 1]), Byte((*Color)[Index * 4 + 2]), Byte((*Color)[Index * 4 + 3]));
			Entry.Thickness = (*Thickness)[Index].get<float>();
			Entry.DepthPriority = Byte((*Depth)[Index]);
			Entry.bPersistent = (*Persistent)[Index].get<double>() != 0.0;
			Entry.LifeTime = (*LifeTime)[Index].get<float>();
			// Keeps the recorded time, unlike Add, which would stamp a new one.
			Entry.AddedTime = (*Added)[Index].get<double>();
			if (Text)
			{
				// Text being set means Shadow and BaseActor are set too, as the same chain read
				// all three.
				if (!(*Text)[Index].is_string() || !(*Shadow)[Index].is_boolean() || !(*BaseActor)[Index].is_string())
				{
					if (OutError)
					{
						*OutError = TEXT("strings: a text, shadow or base actor of the wrong type");
					}
					return false;
				}
				Entry.Text = FString((*Text)[Index].get<std::string>().c_str());
				Entry.bDrawShadow = (*Shadow)[Index].get<bool>();
				Entry.BaseActorName = FString((*BaseActor)[Index].get<std::string>().c_str());
			}
			Read.Add(std::move(Entry));
		}
	}
	OutEntries = std::move(Read);
	return true;
}

bool FDebugDrawRecorder::SaveJson(const FString& FilePath) const
{
	// The text is complete before the file is written, so the mutex is not held during disk
	// access.
	if (!FFileHelper::SaveStringToFile(ExportJson(), *FilePath))
	{
		UE_LOG(LogPhysics, Error, TEXT("Could not write the debug-draw buffer to %s"), *FilePath);
		return false;
	}
	return true;
}

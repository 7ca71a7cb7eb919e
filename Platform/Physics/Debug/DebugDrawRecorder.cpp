#include "Physics/Debug/DebugDrawRecorder.h"

#include <nlohmann/json.hpp>

#include "Core/Misc/FileHelper.h"
#include "Physics/Scene/PhysicsLog.h"

namespace
{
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

const char* ShapeName(EDebugDrawShape Shape)
{
	switch (Shape)
	{
	case EDebugDrawShape::Line: return "Line";
	case EDebugDrawShape::Box: return "Box";
	case EDebugDrawShape::Sphere: return "Sphere";
	case EDebugDrawShape::Capsule: return "Capsule";
	case EDebugDrawShape::Circle: return "Circle";
	case EDebugDrawShape::Point: return "Point";
	case EDebugDrawShape::DirectionalArrow: return "DirectionalArrow";
	case EDebugDrawShape::String: return "String";
	}
	return "Unknown";
}

nlohmann::json VectorJson(const FVector& V) { return nlohmann::json::array({V.X, V.Y, V.Z}); }
} // namespace

void FDebugDrawRecorder::Add(FDebugDrawEntry Entry)
{
	std::lock_guard Guard(Mutex);
	Entry.AddedTime = WorldTime;
	Entries.Add(std::move(Entry));
}

void FDebugDrawRecorder::Tick(double WorldTimeSeconds)
{
	std::lock_guard Guard(Mutex);
	WorldTime = WorldTimeSeconds;
	Entries.RemoveAll([this](const FDebugDrawEntry& Entry) { return HasExpired(Entry, WorldTime); });
}

void FDebugDrawRecorder::FlushPersistent()
{
	std::lock_guard Guard(Mutex);
	Entries.RemoveAll([](const FDebugDrawEntry& Entry) { return Entry.bPersistent || Entry.LifeTime > 0.f; });
}

void FDebugDrawRecorder::FlushStrings()
{
	std::lock_guard Guard(Mutex);
	Entries.RemoveAll([](const FDebugDrawEntry& Entry) { return Entry.Shape == EDebugDrawShape::String; });
}

void FDebugDrawRecorder::Clear()
{
	std::lock_guard Guard(Mutex);
	Entries.Reset();
}

TArray<FDebugDrawEntry> FDebugDrawRecorder::GetEntries() const
{
	std::lock_guard Guard(Mutex);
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
	std::lock_guard Guard(Mutex);
	return WorldTime;
}

FString FDebugDrawRecorder::ExportJson() const
{
	nlohmann::json Root = nlohmann::json::array();
	{
		std::lock_guard Guard(Mutex);
		for (const FDebugDrawEntry& Entry : Entries)
		{
			nlohmann::json Item;
			Item["shape"] = ShapeName(Entry.Shape);
			Item["start"] = VectorJson(Entry.Start);
			Item["end"] = VectorJson(Entry.End);
			Item["rotation"] = nlohmann::json::array({Entry.Rotation.X, Entry.Rotation.Y, Entry.Rotation.Z, Entry.Rotation.W});
			Item["radius"] = Entry.Radius;
			Item["halfHeight"] = Entry.HalfHeight;
			Item["segments"] = Entry.Segments;
			Item["color"] = nlohmann::json::array({Entry.Color.R, Entry.Color.G, Entry.Color.B, Entry.Color.A});
			Item["thickness"] = Entry.Thickness;
			Item["depthPriority"] = Entry.DepthPriority;
			Item["text"] = std::string(*Entry.Text);
			Item["persistent"] = Entry.bPersistent;
			Item["lifeTime"] = Entry.LifeTime;
			Item["addedTime"] = Entry.AddedTime;
			Root.push_back(std::move(Item));
		}
	}
	return FString(Root.dump(1, '\t').c_str());
}

bool FDebugDrawRecorder::SaveJson(const FString& FilePath) const
{
	if (!FFileHelper::SaveStringToFile(ExportJson(), *FilePath))
	{
		UE_LOG(LogPhysics, Error, TEXT("Could not write the debug-draw buffer to %s"), *FilePath);
		return false;
	}
	return true;
}

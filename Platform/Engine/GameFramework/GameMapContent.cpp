/*
 * Turns a map's JSON text into actors in two passes. The first reads the whole document into plain
 * box and actor specs and stops at the first fault, before the world is touched. The second spawns
 * from those specs, boxes first and then placed actors, and destroys what it has spawned if an
 * actor cannot be created or refuses a property. Error texts carry the path of the faulty entry,
 * such as "boxes[2].center", and BuildMap puts the file name in front.
 */
#include "Engine/GameFramework/GameMapContent.h"

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/UObjectGlobals.h"

#include <cmath>
#include <string>

namespace
{
	// Reads a required vector: a missing key is an error here, unlike in ReadAngle.
	bool ReadVector(const nlohmann::json& Json, const char* Key, FVector& Out, const FString& Where, FString& OutError)
	{
		const auto It = Json.find(Key);
		// The order of the tests matters: the array type and the size must be confirmed before the
		// elements are indexed.
		if (It == Json.end() || !It->is_array() || It->size() != 3 || !(*It)[0].is_number() || !(*It)[1].is_number() || !(*It)[2].is_number())
		{
			OutError = FString::Printf(TEXT("%s.%s: expected an array of three numbers"), *Where, Key);
			return false;
		}
		Out = FVector((*It)[0].get<double>(), (*It)[1].get<double>(), (*It)[2].get<double>());
		if (!std::isfinite(Out.X) || !std::isfinite(Out.Y) || !std::isfinite(Out.Z))
		{
			OutError = FString::Printf(TEXT("%s.%s: the numbers must be finite"), *Where, Key);
			return false;
		}
		return true;
	}

	// Reads an optional angle in degrees. An absent key succeeds with 0, but a key that is present
	// with a wrong type is refused.
	bool ReadAngle(const nlohmann::json& Json, const char* Key, double& Out, const FString& Where, FString& OutError)
	{
		Out = 0.0;
		const auto It = Json.find(Key);
		if (It == Json.end())
		{
			return true;
		}
		if (!It->is_number() || !std::isfinite(It->get<double>()))
		{
			OutError = FString::Printf(TEXT("%s.%s: expected a number of degrees"), *Where, Key);
			return false;
		}
		Out = It->get<double>();
		return true;
	}

	// Refuses members outside the list, so a misspelt optional key such as "Yaw" for "yaw" is
	// reported instead of silently giving the default.
	bool CheckKeys(const nlohmann::json& Json, std::initializer_list<const char*> Known, const FString& Where, FString& OutError)
	{
		for (auto It = Json.begin(); It != Json.end(); ++It)
		{
			bool bKnown = false;
			for (const char* Key : Known)
			{
				bKnown = bKnown || It.key() == Key;
			}
			if (!bKnown)
			{
				OutError = FString::Printf(TEXT("%s: unknown member \"%s\""), *Where, It.key().c_str());
				return false;
			}
		}
		return true;
	}

	// A checked box, waiting for the second pass.
	struct FBoxSpec
	{
		FVector Center;
		FVector HalfExtent;
		double Yaw = 0.0;
		double Pitch = 0.0;
	};

	struct FActorSpec
	{
		UClass* Class = nullptr;
		FVector Location;
		// Stays JSON null when the entry has no "properties" member; the second pass tests for
		// that.
		nlohmann::json Properties;
	};
}

FString FGameMapContent::GetMapFile(const FString& Name)
{
	return FPaths::ProjectContentDir() + TEXT("Maps/") + Name + TEXT(".json");
}

// Admits neither '/' nor '.', so a name cannot lead GetMapFile out of the Maps folder. "Arena_01"
// passes, while "../Arena" fails at its first character.
bool FGameMapContent::IsValidMapName(const FString& Name)
{
	if (Name.IsEmpty())
	{
		return false;
	}
	for (const TCHAR Char : Name)
	{
		const bool bPlain = (Char >= 'a' && Char <= 'z') || (Char >= 'A' && Char <= 'Z') || (Char >= '0' && Char <= '9') || Char == '_' || Char == '-';
		if (!bPlain)
		{
			return false;
		}
	}
	return true;
}

bool FGameMapContent::BuildMap(UWorld* World, const FString& Name, FString& OutError, TArray<AActor*>* OutActors)
{
	if (!IsValidMapName(Name))
	{
		OutError = FString::Printf(TEXT("\"%s\" is not a map name (letters, digits, '_' and '-' only)"), *Name);
		return false;
	}
	const FString File = GetMapFile(Name);
	// A missing file counts as success with nothing built, and OutActors is left as it was. A file
	// that exists but cannot be read is an error.
	if (!FPaths::FileExists(File))
	{
		return true;
	}
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *File))
	{
		OutError = FString::Printf(TEXT("%s could not be read"), *File);
		return false;
	}
	if (!BuildFromText(World, Text, OutError, OutActors))
	{
		OutError = File + TEXT(": ") + OutError;
		return false;
	}
	return true;
}

bool FGameMapContent::BuildFromText(UWorld* World, const FString& JsonText, FString& OutError, TArray<AActor*>* OutActors)
{
	nlohmann::json Root;
	if (!FPropertyJson::ParseJson(JsonText, Root, &OutError))
	{
		return false;
	}
	if (!Root.is_object())
	{
		OutError = TEXT("the map is not a JSON object");
		return false;
	}
	if (!CheckKeys(Root, {"boxes", "actors"}, TEXT("map"), OutError))
	{
		return false;
	}

	// Everything is checked before anything is built.
	TArray<FBoxSpec> Boxes;
	if (const auto It = Root.find("boxes"); It != Root.end())
	{
		if (!It->is_array())
		{
			OutError = TEXT("boxes: expected an array");
			return false;
		}
		for (size_t Index = 0; Index < It->size(); ++Index)
		{
			const nlohmann::json& Entry = (*It)[Index];
			const FString Where = FString::Printf(TEXT("boxes[%d]"), int32(Index));
			FBoxSpec Box;
			if (!Entry.is_object())
			{
				OutError = Where + TEXT(": expected an object");
				return false;
			}
			// The chain stops at the first failure, so OutError describes that one and is not
			// overwritten by later checks.
			if (!CheckKeys(Entry, {"center", "halfExtent", "yaw", "pitch"}, Where, OutError) || !ReadVector(Entry, "center", Box.Center, Where, OutError)
				|| !ReadVector(Entry, "halfExtent", Box.HalfExtent, Where, OutError) || !ReadAngle(Entry, "yaw", Box.Yaw, Where, OutError)
				|| !ReadAngle(Entry, "pitch", Box.Pitch, Where, OutError))
			{
				return false;
			}
			// Half extents reach from the center to each face: [100, 50, 10] makes a box of 200 x
			// 100 x 20. Zero is refused as well as negative values.
			if (Box.HalfExtent.X <= 0.0 || Box.HalfExtent.Y <= 0.0 || Box.HalfExtent.Z <= 0.0)
			{
				OutError = Where + TEXT(".halfExtent: every half extent must be above 0");
				return false;
			}
			Boxes.Add(Box);
		}
	}
	TArray<FActorSpec> Actors;
	if (const auto It = Root.find("actors"); It != Root.end())
	{
		if (!It->is_array())
		{
			OutError = TEXT("actors: expected an array");
			return false;
		}
		for (size_t Index = 0; Index < It->size(); ++Index)
		{
			const nlohmann::json& Entry = (*It)[Index];
			const FString Where = FString::Printf(TEXT("actors[%d]"), int32(Index));
			FActorSpec Actor;
			if (!Entry.is_object())
			{
				OutError = Where + TEXT(": expected an object");
				return false;
			}
			if (!CheckKeys(Entry, {"class", "location", "properties"}, Where, OutError) || !ReadVector(Entry, "location", Actor.Location, Where, OutError))
			{
				return false;
			}
			const auto Class = Entry.find("class");
			if (Class == Entry.end() || !Class->is_string())
			{
				OutError = Where + TEXT(".class: expected a class path string");
				return false;
			}
			const FString ClassPath(Class->get<std::string>().c_str());
			Actor.Class = FindClass(ClassPath);
			// The subclass test comes after the null test and keeps classes that are not actors
			// away from SpawnActor.
			if (Actor.Class == nullptr || !Actor.Class->IsChildOf(AActor::StaticClass()))
			{
				OutError = FString::Printf(TEXT("%s.class: \"%s\" is not an actor class"), *Where, *ClassPath);
				return false;
			}
			if (const auto Properties = Entry.find("properties"); Properties != Entry.end())
			{
				if (!Properties->is_object())
				{
					OutError = Where + TEXT(".properties: expected an object");
					return false;
				}
				Actor.Properties = *Properties;
			}
			Actors.Add(Actor);
		}
	}

	// A property value can still be refused by its actor: what was built so far is taken down again.
	TArray<AActor*> Spawned;
	// Captures Spawned by reference, so it also destroys actors added after this point. If
	// actors[1] fails, actors[0] and all the boxes go too.
	const auto Fail = [&Spawned]() {
		for (AActor* Actor : Spawned)
		{
			Actor->Destroy();
		}
		return false;
	};
	// Holds only the placed actors, in file order. Boxes are in Spawned for the cleanup but are
	// not reported to the caller.
	TArray<AActor*> Built;
	for (const FBoxSpec& Box : Boxes)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		Spawned.Add(Actor);
		UBoxComponent* Component = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
		Component->SetBoxExtent(Box.HalfExtent);
		Component->SetMobility(EComponentMobility::Static);
		Component->SetCollisionProfileName(FName(TEXT("BlockAll")));
		// The plain actor takes the box as its root, so placing the component places the actor.
		// Shape, mobility, collision profile and transform are all set before RegisterComponent,
		// so the component registers in its final state.
		Actor->SetRootComponent(Component);
		Component->SetWorldLocationAndRotation(Box.Center, FRotator(Box.Pitch, Box.Yaw, 0.0));
		Component->RegisterComponent();
	}
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		const FActorSpec& Spec = Actors[Index];
		AActor* Actor = World->SpawnActor(Spec.Class, nullptr);
		if (Actor == nullptr)
		{
			OutError = FString::Printf(TEXT("actors[%d]: the actor could not be spawned"), Index);
			return Fail();
		}
		// Recorded before the properties are applied, so that Fail also destroys the actor whose
		// properties were refused.
		Spawned.Add(Actor);
		Actor->SetActorLocation(Spec.Location);
		if (!Spec.Properties.is_null())
		{
			FPropertyJsonOptions Options;
			// Makes a misspelt property name an error, in line with CheckKeys for the other
			// members.
			Options.bRefuseUnknownProperties = true;
			FString Error;
			if (!FPropertyJson::JsonToObject(Spec.Properties, Actor, &Error, Options))
			{
				OutError = FString::Printf(TEXT("actors[%d].properties: %s"), Index, *Error);
				return Fail();
			}
		}
		Built.Add(Actor);
	}
	// Written only on success; after a failure the caller's array is unchanged and holds no
	// destroyed actors.
	if (OutActors != nullptr)
	{
		*OutActors = Built;
	}
	return true;
}

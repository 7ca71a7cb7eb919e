// FGameMapContent: the content of a map, authored as JSON at Content/Maps/<Name>.json and built into a
// world: static blocking boxes and placed actors with their property values. A map without a file is an
// empty world (the game's own generation fills it).
//
//   { "boxes":  [ { "center": [X, Y, Z], "halfExtent": [X, Y, Z], "yaw": 0, "pitch": 0 } ],
//     "actors": [ { "class": "/Script/KestruneGame.KestruneEditorNavSystem", "location": [X, Y, Z],
//                   "properties": { "Activated": true } } ] }
//
// Reading is all or nothing: a malformed document, a box without a positive half extent, an unknown
// class or member, or a property value of the wrong type is an error naming the place, and nothing is
// built. Properties are read with the reflected JSON forms (Object/Reflection/PropertyJson.h); unknown
// property names are refused.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

class AActor;
class UWorld;

struct FGameMapContent
{
	// The file of map Name: <Content>/Maps/<Name>.json. Name is a plain file name (letters, digits, '_', '-').
	static FString GetMapFile(const FString& Name);
	// Whether Name is a plain map name.
	static bool IsValidMapName(const FString& Name);

	// Builds the map's content into World. No file: true, nothing built. False with OutError otherwise on
	// any fault (nothing built then). OutActors receives the placed actors in file order.
	static bool BuildMap(UWorld* World, const FString& Name, FString& OutError, TArray<AActor*>* OutActors = nullptr);
	// The same from a document's text.
	static bool BuildFromText(UWorld* World, const FString& JsonText, FString& OutError, TArray<AActor*>* OutActors = nullptr);
};

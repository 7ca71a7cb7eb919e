// Reading an object's Config properties (CPF_Config) from one ini section: the developer settings'
// default objects, and the class defaults that other classes take from their config section.
//
// Each Config property is read from the key of its name, in the object layer's text form
// (FPropertyText; arrays as repeated +Key= lines, structs as "(A=1,B=2)"). A missing key leaves the
// property as it is; a value that does not parse leaves it as it is too and is reported in
// OutErrors ("[Section] Key in File: why").
// Game thread, or any thread while the object is not shared yet.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"

#include <functional>

class FProperty;
class UObject;

namespace ConfigProperties
{
	// The config file of the object's class (KCLASS_CONFIG; the game's file when the class names none).
	FString GetConfigFileName(const UObject& Object);
	// Checks a value read for Property (Value points at one value of its type) before it replaces the
	// property's value: false, with OutReason saying why ("100000 is outside 1 to 64"), refuses it.
	using FCheckValue = std::function<bool(const FProperty& Property, const void* Value, FString& OutReason)>;

	// False when a value was present but could not be read (see OutErrors) or was refused by CheckValue
	// (see OutRefused: "[Section] Key in File: why"); the property then keeps its value.
	bool LoadConfigProperties(UObject& Object, const FString& Section, const FString& File, TArray<FString>* OutErrors = nullptr,
		const FCheckValue& CheckValue = nullptr, TArray<FString>* OutRefused = nullptr);
}

// Validation of the whole content: every JSON file under Content/ is loaded as what it is (a class file
// registers its class, any other file loads as an asset) and asked IsDataValid (a class that is not
// abstract through its default object). A file that cannot be read or loaded, an error its validation adds and every error
// logged while it loads are errors of that asset; warnings alike. This is what the programs'
// "--validate-content" runs.
//
// Game thread; loads stay loaded.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

struct FContentValidationMessage
{
	// The asset's path ("/Game/Folder/Name.Name", or the class path "/Game/Folder/Name.Name_C").
	FString Asset;
	bool bError = true;
	FString Text;
};

struct FContentValidationReport
{
	int32 NumAssets = 0;
	int32 NumErrors = 0;
	int32 NumWarnings = 0;
	// In path order, each asset's messages in the order they came.
	TArray<FContentValidationMessage> Messages;

	[[nodiscard]] bool HasErrors() const { return NumErrors > 0; }
	// "<asset>: error: <text>" / "<asset>: warning: <text>".
	[[nodiscard]] static FString FormatMessage(const FContentValidationMessage& Message);
};

namespace ContentValidation
{
	FContentValidationReport ValidateContent();
}

// Data validation of assets: a context that collects the errors and warnings of one validation run, and
// its result. An object's IsDataValid (UObject) adds what is wrong to the context and answers Invalid; an
// object with nothing to check answers NotValidated. The content loader runs it on every asset it
// loads and refuses the asset when it answers Invalid.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Text.h"

enum class EDataValidationResult : uint8
{
	Invalid,
	Valid,
	NotValidated,
};

class FDataValidationContext
{
public:
	void AddError(const FText& Text) { Errors.Add(Text); }
	void AddWarning(const FText& Text) { Warnings.Add(Text); }

	[[nodiscard]] const TArray<FText>& GetErrors() const { return Errors; }
	[[nodiscard]] const TArray<FText>& GetWarnings() const { return Warnings; }
	[[nodiscard]] int32 GetNumErrors() const { return Errors.Num(); }

private:
	TArray<FText> Errors;
	TArray<FText> Warnings;
};

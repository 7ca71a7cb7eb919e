// Content assets that check their loaded data with one function answering why it cannot be used (an
// empty text when it can) report it to the data validation through ReportDataCheck.
#pragma once

#include "Core/String/String.h"
#include "Core/String/Text.h"
#include "Object/UObject/DataValidation.h"

// Valid, or Invalid with the reason added to Context.
inline EDataValidationResult ReportDataCheck(bool bValid, const FString& Error, FDataValidationContext& Context)
{
	if (bValid)
	{
		return EDataValidationResult::Valid;
	}
	Context.AddError(FText::FromString(Error));
	return EDataValidationResult::Invalid;
}

#include "Engine/AI/AITypes.h"

DEFINE_LOG_CATEGORY(LogBehaviorTree);

const FAIRequestID FAIRequestID::AnyRequest(FAIRequestID::AnyRequestID);
const FAIRequestID FAIRequestID::CurrentRequest(FAIRequestID::AnyRequestID);
const FAIRequestID FAIRequestID::InvalidRequest(FAIRequestID::InvalidRequestID);

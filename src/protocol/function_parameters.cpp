// Reading and writing parameter items by number.

#include "protocol/function.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

namespace kestrel::protocol {

// Accepts items 1 to 20, so a read chain can run from the settings into the live values. The test
// comes before the cast because one byte would wrap a larger number, 257 becoming 1.
void Function::ReadMotorParameter(std::int32_t number) {
    if (number < item::FirstSetting || number > item::Last) return;
    ReadServoSettingValue(static_cast<std::uint8_t>(number));
}

void Function::WriteMotorParameter(std::int32_t number) {
    // Stops at 15 because items 16 to 20 are read only. It also keeps parameterItem from returning
    // nullptr, which is dereferenced below.
    if (number < item::FirstSetting || number > item::LastSetting) return;
    const ParameterItem* entry = parameterItem(number);
    const platform::View* field = state::ObjectDictionaryArray.find(entry->fieldKey);
    // A missing field, or text with no leading number, gives 0.
    const std::int32_t value = field ? leadingInt32(field->text()) : 0;
    WriteServoSettingValue(static_cast<std::uint8_t>(number), value);
}

}  // namespace kestrel::protocol

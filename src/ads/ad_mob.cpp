/*
 * Makes sure at start that an object named "myAdObject" exists and outlives scene loads, while the
 * one named operation it registers only writes a log line.
 */
#include "ads/ad_mob.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "rules/text_format.h"

namespace ads {

const platform::OperationTable& AdMob::Operations() const {
    static const platform::OperationTable table{
        {"ScheduleNormalNotification", platform::Op(&AdMob::ScheduleNormalNotification)},
    };
    return table;
}

void AdMob::Start() {
    platform::log::Info("AdMob Start() " +
                        common::FormatGeneral(static_cast<float>(engine().Time())));
    platform::log::Info("Start Main AdMob");
    platform::SceneObject* adObject = engine().Find("myAdObject");
    // A component started in a later scene finds the object kept from the earlier one, so no
    // second object is made.
    if (!adObject) {
        platform::log::Info("create myAdObject");
        adObject = engine().CreateObject("myAdObject").get();
    }
    adObject->KeepAcrossLoads();
}

void AdMob::ScheduleNormalNotification() {
    platform::log::Info("AdMob ScheduleNormalNotification() " +
                        common::FormatGeneral(static_cast<float>(engine().Time())));
}

}  // namespace ads

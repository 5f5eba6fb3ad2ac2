// What Rule > Max does with the dialog's answer.
#include "max_number.h"

#include "about_box.h"

bool ApplyMaxNumberResult(int modalResult, int position, TGameState& state,
                          RegularSort regularSort, RuleType ruleType, TRandomSource& random)
{
    if (modalResult != ResultOK)
        return false;
    SetMaxNumber(state.Game, 2 * position + 1);
    NewDeal(state, regularSort, ruleType, random);
    return true;
}

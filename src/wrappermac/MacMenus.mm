// The menu bar on GNUstep: the application menu, then the movie's menus, whose items report
// their clicks to the main form.
#import <AppKit/AppKit.h>

#include "commandshandler/CommandsHandler.h"
#include "system/SysStringHelper.h"
#include "wrappermac/MacHost.h"
#include "wrappermac/MacMenu.h"

@interface MenuDelegate : NSObject
- (void)onClick:(id)sender;
@end

@implementation MenuDelegate

- (void)onClick:(id)sender
{
    NSString* title = [sender title];
    const std::string strTitle = title == nil ? std::string() : std::string([title UTF8String]);
    MacTrace("menu click " + strTitle);
    CMacMenu::OnClick(CCommandsHandler::GetSingleton().FindForm(0),
                      CSysStringHelper::GetSingleton().FromUTF8(strTitle));
}

@end

namespace {

NSString* ToNSString(const std::wstring& str)
{
    return [NSString stringWithUTF8String:CSysStringHelper::GetSingleton().ToUTF8(str).c_str()];
}

NSMenuItem* Item(void* p)
{
    return static_cast<NSMenuItem*>(p);
}

class CNSMenuBar : public CMenuBarBackend
{
public:
    CNSMenuBar() : m_delegate([[MenuDelegate alloc] init]) { MainMenu(); }

    void* AddHeader(const std::wstring& strTitle) override
    {
        NSString* title = ToNSString(strTitle);
        NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:title action:NULL keyEquivalent:@""];
        NSMenu* menu = [[NSMenu alloc] initWithTitle:title];
        // Each item keeps the state the movie gives it.
        [menu setAutoenablesItems:NO];
        [item setSubmenu:menu];
        [menu release];
        [MainMenu() addItem:item];
        return item; // our reference: the movie may remove it later
    }

    void RemoveHeader(void* header) override
    {
        [MainMenu() removeItem:Item(header)];
        [Item(header) release];
    }

    void AddDivider(void* header) override
    {
        [[Item(header) submenu] addItem:[NSMenuItem separatorItem]];
    }

    void* AddItem(void* header, const std::wstring& strTitle) override
    {
        NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:ToNSString(strTitle)
                                                      action:@selector(onClick:)
                                               keyEquivalent:@""];
        [item setTarget:m_delegate];
        [[Item(header) submenu] addItem:item];
        return item;
    }

    void RemoveItem(void* header, void* item) override
    {
        [[Item(header) submenu] removeItem:Item(item)];
        [Item(item) release];
    }

    void SetChecked(void* item, bool bChecked) override
    {
        [Item(item) setState:bChecked ? NSOnState : NSOffState];
    }

    void SetEnabled(void* item, bool bEnabled) override { [Item(item) setEnabled:bEnabled]; }

private:
    // The bar starts with the application menu: About, Hide and Quit under the program's name.
    NSMenu* MainMenu()
    {
        NSMenu* bar = [NSApp mainMenu];
        if (bar != nil) {
            return bar;
        }
        NSString* name = [[NSProcessInfo processInfo] processName];
        bar = [[NSMenu alloc] initWithTitle:name];
        NSMenu* app = [[NSMenu alloc] initWithTitle:name];
        [app addItemWithTitle:[@"About " stringByAppendingString:name]
                       action:@selector(orderFrontStandardAboutPanel:)
                keyEquivalent:@""];
        [app addItem:[NSMenuItem separatorItem]];
        [app addItemWithTitle:[@"Hide " stringByAppendingString:name]
                       action:@selector(hide:)
                keyEquivalent:@"h"];
        [app addItemWithTitle:[@"Quit " stringByAppendingString:name]
                       action:@selector(terminate:)
                keyEquivalent:@"q"];
        NSMenuItem* appItem = [bar addItemWithTitle:name action:NULL keyEquivalent:@""];
        [bar setSubmenu:app forItem:appItem];
        [app release];
        [NSApp setMainMenu:bar];
        [bar release];
        return [NSApp mainMenu];
    }

    MenuDelegate* m_delegate;
};

} // namespace

CMacMenu& CMacMenu::GetSingleton()
{
    static CNSMenuBar bar;
    static CMacMenu menu(bar);
    return menu;
}

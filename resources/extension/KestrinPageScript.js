// The page's side of the action extension. `run` hands the page's address to
// the extension; `finalize` receives {"fields": [...]} and fills the login
// form: a field with a name fills the element of that name, one without fills
// the first visible input of its type ("text" also takes "email" inputs).
var KestrinPageScript = function() {};

KestrinPageScript.prototype = {
    run: function(arguments) {
        arguments.completionFunction({ "baseURI": document.baseURI });
    },

    finalize: function(arguments) {
        var fields = (arguments && arguments.fields) || [];
        var visible = function(element) {
            return element.type !== "hidden" && !element.disabled;
        };
        var byType = function(type) {
            var inputs = document.getElementsByTagName("input");
            for (var i = 0; i < inputs.length; i++) {
                var kind = (inputs[i].getAttribute("type") || "text").toLowerCase();
                if (!visible(inputs[i])) continue;
                if (kind === type || (type === "text" && kind === "email")) return inputs[i];
            }
            return null;
        };
        for (var i = 0; i < fields.length; i++) {
            var field = fields[i];
            var element = null;
            if (field.name) {
                var named = document.getElementsByName(field.name);
                if (named.length > 0) element = named[0];
            }
            if (!element) element = byType(field.type);
            if (element) element.value = field.value;
        }
    }
};

var ExtensionPreprocessingJS = new KestrinPageScript;

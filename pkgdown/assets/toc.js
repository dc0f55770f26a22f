/* The "On this page" list of pkgdown's pages, built from their headings.
 *
 * pkgdown.js calls Toc.init({$nav, $scope}) once the page is ready, as it
 * would with the bootstrap-toc script that the stock pages load from a CDN.
 * This local version makes the same markup, which pkgdown's style sheet and
 * Bootstrap's scrollspy expect: a <ul class="nav navbar-nav"> of
 * <li><a class="nav-link" href="#id">, with the headings of the level below
 * the top one in a nested list after their parent's link.
 */
(function($) {
  function slug(el) {
    var base = $(el).text().trim().toLowerCase().replace(/[^a-z0-9]+/g, "-")
      .replace(/^-|-$/g, "") || el.tagName.toLowerCase();
    var id = base, n = 1;
    while (document.getElementById(id)) id = base + "-" + n++;
    return id;
  }

  // The anchor a heading already has (pkgdown gives its sections ids, on
  // the heading or on the section around it), else a new one.
  function anchor(el) {
    if (el.id) return el.id;
    var section = $(el).closest("[id]");
    if (section.length && section.children().first()[0] === el) return section[0].id;
    el.id = slug(el);
    return el.id;
  }

  function item(el) {
    var a = $('<a class="nav-link"></a>').attr("href", "#" + anchor(el))
      .text($(el).data("toc-text") || $(el).text());
    return $("<li></li>").append(a);
  }

  window.Toc = {
    init: function(opts) {
      var $nav = opts.$nav, $scope = opts.$scope;
      if (!$nav || !$nav.length || !$scope) return;
      var headings = $scope.filter(function() { return !$(this).data("skip-toc"); });
      // The top level is the first one that holds more than one heading,
      // so that a page's single title does not hold everything else.
      var top = 1;
      for (var level = 1; level <= 6; level++) {
        if (headings.filter("h" + level).length > 1) { top = level; break; }
      }
      headings = headings.filter("h" + top + ", h" + (top + 1));
      $nav.attr("data-toggle", "toc");
      var $list = $('<ul class="nav navbar-nav"></ul>').appendTo($nav);
      var $context = $list, $last = null;
      headings.each(function() {
        var $item = item(this);
        if (Number(this.tagName.charAt(1)) === top) {
          $context = $list;
        } else if ($last && $context === $list) {
          $context = $('<ul class="nav navbar-nav"></ul>').appendTo($last);
        }
        $context.append($item);
        $last = $item;
      });
    }
  };
})(window.jQuery);
